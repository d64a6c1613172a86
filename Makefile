# Set-up, demo and tests. Everything lands in .venv, made with Python 3.10.
VENV    ?= .venv
PY      := $(VENV)/bin/python
SAMPLE  ?= examples/sample.py

# The interpreter matrix (scripts/test-matrix.sh): each target in its own venv.
MATRIX  := scripts/test-matrix.sh
TARGETS ?= 3.10 3.11 3.12 3.13 pypy unsigned

.PHONY: demo test install venv clean test-all test-matrix test-pypy test-unsigned \
        test-py3.10 test-py3.11 test-py3.12 test-py3.13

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

# Every target: CPython 3.10 to 3.13, Debian's PyPy, and the -funsigned-char build.
test-all:
	$(MATRIX) $(TARGETS)

# A chosen set: make test-matrix TARGETS="pypy unsigned"
test-matrix:
	$(MATRIX) $(TARGETS)

test-pypy:
	$(MATRIX) pypy

test-unsigned:
	$(MATRIX) unsigned

test-py3.10 test-py3.11 test-py3.12 test-py3.13:
	$(MATRIX) $(patsubst test-py%,%,$@)

clean:
	rm -rf build $(VENV) .venv-*
