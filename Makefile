# Entry points for people and CI. Every target installs what it needs first
# (scripts/setup-deps.sh is idempotent and quick when everything is present).
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup configure build test unit-test e2e-test grammar-check demo check-examples bench clean \
	sanitize-test tsan-test bench-lsp install package vsix editor-test vscode-test nvim-test install-test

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

test: unit-test e2e-test grammar-check editor-test

# Editor packages: the VS Code extension's unit tests and its .vsix, the
# Neovim plugin's headless test against the built server, and an install into
# a temporary prefix.
editor-test: vscode-test nvim-test install-test package

vscode-test: setup
	@cd editors/vscode && npm test --silent

nvim-test: build
	@./editors/nvim/test/run.sh $(abspath $(BUILD))/bin/lirn-lsp

install-test: build
	@./scripts/test-install.sh $(BUILD)

# make install PREFIX=...: the server, the command-line tool, the tree-sitter
# queries and the Neovim plugin (see scripts/install.sh for the layout).
PREFIX ?= /usr/local
install: configure
	@cmake --build $(BUILD) --target lirn-lsp lirn -j $(JOBS)
	@./scripts/install.sh "$(DESTDIR)$(PREFIX)" $(BUILD)

# The VS Code extension with the server inside: $(BUILD)/lirn-<version>.vsix.
package: configure
	@cmake --build $(BUILD) --target lirn-lsp -j $(JOBS)
	@./scripts/package-vsix.sh $(BUILD)

vsix: package

# Sanitizer trees: tests only, at -O1 with line tables (all a report needs).
SANITIZER_CMAKE = -DLIRN_BENCH=OFF -DLIRN_FUZZ=OFF -DCMAKE_BUILD_TYPE=Debug \
	-DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" $(CMAKE_FLAGS)

# The unit and end-to-end tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in their own tree. Any report fails the run.
ASAN_BUILD ?= build-asan
# Reports also go to files, so a server that dies under a test which does not
# look at its exit status still fails the run.
SANITIZER_LOGS = $(abspath $(ASAN_BUILD))/sanitizer-logs
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:log_path=$(SANITIZER_LOGS)/asan \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=$(SANITIZER_LOGS)/ubsan
sanitize-test: setup
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DLIRN_SANITIZE=ON $(SANITIZER_CMAKE) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@rm -rf $(SANITIZER_LOGS) && mkdir -p $(SANITIZER_LOGS)
	@$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure
	@cd tests/e2e && $(SANITIZER_ENV) LIRN_LSP=$(abspath $(ASAN_BUILD))/bin/lirn-lsp LIRN_SANITIZED=1 node --test suites/
	@if [ -n "$$(ls -A $(SANITIZER_LOGS))" ]; then cat $(SANITIZER_LOGS)/*; echo "sanitizer reports above" >&2; exit 1; fi

# The server under ThreadSanitizer: its unit tests and the concurrency suite.
TSAN_BUILD ?= build-tsan
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
tsan-test: setup
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DLIRN_TSAN=ON $(SANITIZER_CMAKE) >/dev/null
	@cmake --build $(TSAN_BUILD) --target lirn-lsp lirn_server_tests -j $(JOBS)
	@$(TSAN_ENV) $(TSAN_BUILD)/bin/lirn_server_tests
	@cd tests/e2e && $(TSAN_ENV) LIRN_LSP=$(abspath $(TSAN_BUILD))/bin/lirn-lsp LIRN_SANITIZED=1 \
		node --test suites/concurrency.test.mjs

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

# Editor-felt latency of the built server (bench/lsp-latency/latency.mjs),
# on the files of the shared generator when it is beside the project (the
# files our performance goals are stated for), else on generate.mjs's.
GEN_LIRN ?= $(wildcard ../shared/bench/gen_lirn.py)
bench-lsp: setup
	@cmake -S . -B $(BUILD)-bench -G Ninja -DLIRN_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-bench --target lirn-lsp lirn_bare_parse -j $(JOBS)
	@LIRN_GEN_LIRN=$(if $(GEN_LIRN),$(abspath $(GEN_LIRN))) \
		LIRN_LSP=$(abspath $(BUILD)-bench)/bin/lirn-lsp LIRN_BARE_PARSE=$(abspath $(BUILD)-bench)/bin/lirn_bare_parse \
		node bench/lsp-latency/latency.mjs

clean:
	rm -rf $(BUILD)
