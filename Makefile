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
	$(VENV)/bin/zorbel --diff $(SAMPLE)

test: install
	$(PY) -m pytest -q

clean:
	rm -rf build $(VENV)
