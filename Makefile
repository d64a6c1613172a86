# Set-up, demo, tests, benchmark and sanitizer runs. Everything lands in .venv,
# made with Python 3.10 (the sanitized build in .venv-asan).
VENV    ?= .venv
PY      := $(VENV)/bin/python
SAMPLE  ?= examples/sample.py

# The interpreter matrix (scripts/test-matrix.sh): each target in its own venv.
MATRIX  := scripts/test-matrix.sh
TARGETS ?= 3.10 3.11 3.12 3.13 pypy unsigned

.PHONY: demo test install venv clean test-all test-matrix test-pypy test-unsigned \
        test-py3.10 test-py3.11 test-py3.12 test-py3.13 \
        bench bench-command fuzz test-asan test-tokens test-hints test-typed test-arm64 wheels

# The venv is made without pip (putting pip in takes seconds): the demo
# installs into it with the interpreter's own pip; the targets that install
# the test tools put a current pip in it first.
$(PY):
	"$$(scripts/find-python.sh)" -m venv --without-pip $(VENV)

PIP_UPGRADED := $(VENV)/.pip-upgraded
$(PIP_UPGRADED): $(PY)
	$(PY) -m pip --version >/dev/null 2>&1 || $(PY) -m ensurepip --default-pip >/dev/null
	$(PY) -m pip install --quiet --upgrade pip
	touch $@

# pip for the demo: the venv's own once it has one, else the interpreter's
# pip aimed at the venv (pip 22.3 or newer), else one put in.
DEMO_PIP = if $(PY) -m pip --version >/dev/null 2>&1; then pip="$(PY) -m pip"; \
	elif base="$$(scripts/find-python.sh)" && "$$base" -m pip --python $(PY) --version >/dev/null 2>&1; then \
	pip="$$base -m pip --python $(PY)"; \
	else $(PY) -m ensurepip --default-pip >/dev/null && pip="$(PY) -m pip"; fi

venv: $(PIP_UPGRADED)

install: $(PIP_UPGRADED)
	$(PY) -m pip install --quiet ".[test]"

# The demo needs the command alone: the package and its few dependencies,
# none of the test tools, and a quicker build of the core in a build folder
# of its own: -O1, no link-time optimisation (and no test for it), the core's
# sources in one unit compiled beside the binding (the binding alone is the
# longest compile). `make install` and every target that depends on it put
# the release build back.
DEMO_BUILD := --config-settings=build-dir=build/demo \
              --config-settings=cmake.build-type=RelWithDebInfo \
              "--config-settings=cmake.define.CMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" \
              --config-settings=cmake.define.CMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF \
              --config-settings=cmake.define.CMAKE_UNITY_BUILD=ON \
              --config-settings=cmake.define.CMAKE_UNITY_BUILD_BATCH_SIZE=0

demo: $(PY)
	$(DEMO_PIP) && $$pip install --quiet $(DEMO_BUILD) .
	$(VENV)/bin/zorbel --diff $(SAMPLE)

# The standard-library corpora of 3.10, 3.12 and 3.13 (tests/test_align_corpus.py)
# run here only, not in every interpreter target.
test: install
	ZORBEL_CORPUS=1 $(PY) -m pytest -q

# The equivalence check's tokenizer against the tokenize module of CPython
# 3.10 to 3.13, token for token, over each whole standard library with its
# test folder (`make test` compares a sample only); then the differential of
# the check against the ast of each CPython 3.8 to 3.13, with 9,000 "same"
# verdicts for each (`make test` puts 1,500).
test-tokens: install
	ZORBEL_TOKENS_FULL=1 $(PY) -m pytest -q -s tests/test_verify_tokens.py \
		tests/test_verify_differential.py

# The inlay hints against the aligner on Black's output of every file of the
# standard library, test folder included (`make test` takes one in twenty).
test-hints: install
	ZORBEL_HINTS_CORPUS=1 $(PY) -m pytest -q tests/test_server_hints.py -k black_formatted_stdlib

# Typed code (mypy's typeshed stubs, modules with overloads and protocols)
# through formatter, `zorbel --fences`, formatter with Black 24.10, 25.12,
# 26.10 and the newest 26.x, ruff 0.8 and the newest ruff, each in its own venv under
# build/fence-trials (made on first use). Every TYPED_STUB_STEP-th stub file.
TYPED_STUB_STEP ?= 2
test-typed: install
	ZORBEL_TYPED=1 ZORBEL_TYPED_STUB_STEP=$(TYPED_STUB_STEP) $(PY) -m pytest -q tests/test_typed_round_trip.py -k typed_corpus

# Throughput, memory and linearity figures: prints a table, writes
# benchmarks/results.json and benchmarks/scaling.png; then the whole-process
# figures of the command against ruff and Black (benchmarks/whole_process.json),
# with the editor server's start-up and its inlay-hint answers.
bench: install
	$(PY) -m pip install --quiet matplotlib
	$(PY) benchmarks/throughput.py
	$(MAKE) bench-command

bench-command: install
	$(PY) -m pip install --quiet black ruff
	$(PY) benchmarks/whole_process.py
	$(PY) benchmarks/inlay_hints.py

# Release files in dist/: the sdist and manylinux wheels for CPython 3.10-3.13
# and PyPy on x86_64 and AArch64, each smoke-tested in a fresh venv
# (scripts/build-wheels.sh). A chosen set: make wheels WHEELS="cp312 arm64-pypy"
WHEELS ?=
wheels:
	scripts/build-wheels.sh $(WHEELS)

# The libFuzzer target over the C++ core under ASan and UBSan, for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz:
	fuzz/run.sh $(FUZZ_SECONDS)

# The whole test suite against the module built with ASan and UBSan.
# ASAN_TESTS=core: the files that drive the core in-process (what CI runs).
test-asan:
	scripts/test-asan.sh $(ASAN_TESTS)

# AArch64 from this machine: the cross-built core against the native one over
# the standard library, then the module's tests under Debian's arm64 PyPy in
# qemu. One step alone: make test-arm64 ARM64_STEPS=core; CI runs the steps
# "core module-unit" (the module's unit test files only).
ARM64_STEPS ?= core module
test-arm64:
	scripts/test-arm64.sh $(ARM64_STEPS)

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
	rm -rf build dist $(VENV) .venv-*
