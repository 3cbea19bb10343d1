# The whole set-up on a fresh Debian 12 machine: `make run` or `make test`.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 120
RUN_TARGET ?=
RUN_ARGS   ?=

CCACHE := $(shell command -v ccache 2>/dev/null)
LAUNCHER := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache,)

.PHONY: deps configure build test test-asan format format-check run bench fuzz clean

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Every C++ file of ours, formatted as .clang-format says (the test data are not ours to format).
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null | grep -v '^tests/data/')

format: deps
	clang-format -i $(FORMAT_FILES)

format-check: deps
	@clang-format --dry-run --Werror $(FORMAT_FILES) && echo "format-check: $(words $(FORMAT_FILES)) files formatted"

test: format-check build
	scripts/run-tests $(BUILD) $(JOBS)
	$(MAKE) test-asan
	$(MAKE) fuzz FUZZ_SECONDS=10

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORRINEL_SANITIZE=ON -DORRINEL_BENCH=OFF $(LAUNCHER)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		scripts/run-tests $(ASAN_BUILD) $(JOBS)

# Builds the application with the helper programs it starts, and starts it; RUN_TARGET picks another program
# (orrinel-scenario).
run: configure
	@target="$(RUN_TARGET)"; \
	if [ -z "$$target" ]; then \
		for t in orrinel orrinel-scenario; do \
			ninja -C $(BUILD) -t query $$t >/dev/null 2>&1 && { target=$$t; break; }; \
		done; \
	fi; \
	if [ -z "$$target" ]; then echo "Nothing runnable is defined yet."; exit 1; fi; \
	cmake --build $(BUILD) -j $(JOBS) --target $$target && $(BUILD)/bin/$$target $(RUN_ARGS)

bench: build
	@set -e; for b in $(BUILD)/bench/*; do if [ -f "$$b" ] && [ -x "$$b" ]; then echo "== $$b"; "$$b"; fi; done

fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRINEL_FUZZ=ON -DORRINEL_BENCH=OFF \
		-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang $(LAUNCHER)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target orrinel_fuzzers
	@set -e; for f in $(FUZZ_BUILD)/fuzz/*; do \
		[ -f "$$f" ] && [ -x "$$f" ] || continue; name=$$(basename $$f); mkdir -p $(FUZZ_BUILD)/corpus/$$name; \
		echo "== $$name ($(FUZZ_SECONDS) s)"; \
		"$$f" -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(FUZZ_BUILD)/corpus/$$name $$( [ -d fuzz/corpus/$$name ] && echo fuzz/corpus/$$name ); \
	done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
