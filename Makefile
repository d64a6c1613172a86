# Set-up, demo and tests. Everything lands in .venv, made with Python 3.10.
VENV    ?= .venv
PY      := $(VENV)/bin/python
SAMPLE  ?= examples/sample.py

.PHONY: demo test install venv clean

$(PY):
	"$$(scripts/find-python.sh)" -m venv $(VENV)
	$(PY) -m pip install --quiet --upgrade pip

venv: $(PY)

install: $(PY)
	$(PY) -m pip install --quiet ".[test]"

demo: install
	$(PY) -c "import sys, _zorbel; print(_zorbel.PythonLineTokenizer().reformat_buffer(open(sys.argv[1]).read()), end='')" $(SAMPLE)

test: install
	$(PY) -m pytest -q

clean:
	rm -rf build $(VENV)
