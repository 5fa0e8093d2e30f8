# Entry points for people and CI. Every target installs what it needs first
# (scripts/setup-deps.sh is idempotent and quick when everything is present).
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup configure build test unit-test e2e-test grammar-check demo check-examples bench clean

all: build

setup:
	@./scripts/setup-deps.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

unit-test: build
	@ctest --test-dir $(BUILD) --output-on-failure

e2e-test: build
	@if [ -d tests/e2e/suites ]; then cd tests/e2e && LIRN_LSP=$(abspath $(BUILD))/bin/lirn-lsp node --test suites/; fi

grammar-check: setup
	@./scripts/check-grammars.sh

test: unit-test e2e-test grammar-check

demo: build
	@LIRN_LSP=$(abspath $(BUILD))/bin/lirn-lsp node tests/e2e/demo.mjs examples

# The command-line check over examples/. Findings (exit 1) are the point of
# the broken example; only a usage or input/output problem (exit 2) fails.
check-examples: build
	@status=0; $(BUILD)/bin/lirn check examples/ || status=$$?; [ $$status -le 1 ]

# Benchmarks build in their own tree, with LIRN_BENCH on.
bench: setup
	@cmake -S . -B $(BUILD)-bench -G Ninja -DLIRN_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-bench --target lirn_bench -j $(JOBS)
	@$(BUILD)-bench/bin/lirn_bench

clean:
	rm -rf $(BUILD)
