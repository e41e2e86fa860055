# efx: `make demo` renders the gallery, `make test` builds and runs every test.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-san
WIN_BUILD ?= build-win
TSAN_BUILD ?= build-tsan

.PHONY: all bootstrap build test test-linux test-san test-tsan test-win test-conformance demo bench bench-win fuzz fuzz-run format clean

all: build

bootstrap:
	@bash scripts/bootstrap

# The project's own builds treat warnings as errors (EFX_WERROR); a user's
# build of the library (make demo, or cmake directly) does not.
build: bootstrap
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEFX_WERROR=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The demo gallery: builds the efx command and renders a transition of every
# built family between its two built-in pictures into out/demo/.
demo: bootstrap
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target efx_cli efx_installable
	@$(BUILD)/tools/efx/efx gallery -o out/demo
	@echo "Open $(CURDIR)/out/demo/index.html"

test-linux: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-san: bootstrap
	@cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DEFX_SANITIZE=ON -DEFX_FUZZ=ON -DEFX_WERROR=ON \
	  "-DCMAKE_C_FLAGS_DEBUG=-g -O1" "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz-run FUZZ_BUILD=$(SAN_BUILD) FUZZ_SECONDS=$(CI_FUZZ_SECONDS)

# The thread tests (softgdi's and the library's) under ThreadSanitizer: a
# TSan build of just those two test programs.
TSAN_FILTER ?= Threads.*
test-tsan: bootstrap
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_softgdi test_exports
	@for t in test_softgdi test_exports; do \
	  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	    $(TSAN_BUILD)/tests/$$t --gtest_filter='$(TSAN_FILTER)' --gtest_brief=1 || exit 1; \
	done

# Each fuzz target for a fixed time from the checked-in seeds (new inputs go
# to a scratch corpus, the repository's stays as it is).
CI_FUZZ_SECONDS ?= 20
FUZZ_BUILD ?= build-fuzz
fuzz-run:
	@for t in effect_blt softgdi_blit softgdi_text; do \
	  corpus=$$(mktemp -d); \
	  echo "fuzz_$$t: $(FUZZ_SECONDS) s"; \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp \
	    $(FUZZ_BUILD)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -print_final_stats=0 -artifact_prefix=$(FUZZ_BUILD)/ $$corpus fuzz/corpus/$$t \
	    >$(FUZZ_BUILD)/fuzz_$$t.log 2>&1 || { tail -40 $(FUZZ_BUILD)/fuzz_$$t.log; rm -rf $$corpus; exit 1; }; \
	  rm -rf $$corpus; \
	done

# The 32-bit Windows DLLs cross-built with mingw-w64 into $(WIN_BUILD)/bin
# (efx.dll, efxkernel.dll, ... and the test programs), tested under Wine in a
# fresh Wine prefix.
test-win:
	@bash scripts/bootstrap --windows
	@cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEFX_WERROR=ON >/dev/null
	@cmake --build $(WIN_BUILD) -j $(JOBS)
	@bash scripts/wine-ctest $(WIN_BUILD) -j $(JOBS)
	@$(MAKE) --no-print-directory test-conformance

# The differential conformance suite: the same drawing scripts over softgdi
# and over Wine's GDI, compared per group against tests/conformance/levels.txt.
test-conformance:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEFX_WERROR=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target conformance_dump conformance_compare
	@bash tests/conformance/run $(BUILD) $(WIN_BUILD)

# Every suite runs, even after one fails; any failure fails the whole.
test:
	@failed=""; \
	for suite in test-linux test-san test-tsan test-win; do \
	  $(MAKE) --no-print-directory $$suite || failed="$$failed $$suite"; \
	done; \
	if [ -n "$$failed" ]; then echo "make test: failed:$$failed" >&2; exit 1; fi

format:
	@find Common include platform tests tools bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(WIN_BUILD) $(WIN_BENCH_BUILD) build-bench out

bench: bootstrap
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DEFX_BENCH=ON -DEFX_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS) --target efx_bench
	@build-bench/bench/efx_bench --benchmark_min_time=0.2

# The family table on softgdi and in the Windows DLL under Wine's GDI, with
# the softgdi/Wine ratio per family.
WIN_BENCH_BUILD ?= build-win-bench
bench-win: bootstrap
	@bash scripts/bootstrap --windows
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DEFX_BENCH=ON -DEFX_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS) --target efx_family_times
	@cmake -S . -B $(WIN_BENCH_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DEFX_BENCH=ON -DEFX_TESTS=OFF >/dev/null
	@cmake --build $(WIN_BENCH_BUILD) -j $(JOBS) --target efx_family_times
	@build-bench/bench/efx_family_times >build-bench/family_times.txt
	@bash scripts/run-wine $(WIN_BENCH_BUILD)/bin/efx_family_times.exe >$(WIN_BENCH_BUILD)/family_times.txt
	@bash bench/compare-families build-bench/family_times.txt $(WIN_BENCH_BUILD)/family_times.txt

FUZZ_SECONDS ?= 60
fuzz: bootstrap
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DEFX_SANITIZE=ON -DEFX_FUZZ=ON -DEFX_TESTS=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_effect_blt fuzz_softgdi_blit fuzz_softgdi_text
	@$(MAKE) --no-print-directory fuzz-run FUZZ_BUILD=build-fuzz FUZZ_SECONDS=$(FUZZ_SECONDS)
