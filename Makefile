# One front door for both builds: the native one (portable core, unit tests, later the peers and benchmarks) and the
# mingw-w64 cross build of the shipped program. Every target first installs what a new machine lacks.
NATIVE_DIR := build/native
WIN32_DIR := build/win32
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 180
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all deps native win32 fuzzers build test fuzz dist release run bench format clean screenshots

all: build

deps:
	@tools/install-deps.sh

native: deps
	@cmake -S . -B $(NATIVE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
		-DGLIMMET_WIN32_BUILD_DIR=$(CURDIR)/$(WIN32_DIR) -DGLIMMET_FUZZ_BUILD_DIR=$(CURDIR)/$(FUZZ_DIR) >/dev/null
	@cmake --build $(NATIVE_DIR) -j $(JOBS)

win32: deps
	@cmake -S . -B $(WIN32_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake >/dev/null
	@cmake --build $(WIN32_DIR) -j $(JOBS)

# The libFuzzer targets, built by clang in a tree of their own (tests/fuzz/README.md).
fuzzers: deps
	@cmake -S tests/fuzz -B $(FUZZ_DIR) $(CMAKE_GEN) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)

build: native win32 fuzzers

# Every deadline of the tests is stretched on a small machine: 1 at 8 cores or more, 2 at 4 to 7, 3 below
# (GLIMMET_TIMEOUT_SCALE set by hand wins). Unit tests run in parallel, one per core; the tests of one Wine session
# (its display, clipboard and foreground) hold its lock and run one by one.
CORES := $(shell nproc)
TIMEOUT_SCALE ?= $(or $(GLIMMET_TIMEOUT_SCALE),$(shell n=$(CORES); if [ $$n -ge 8 ]; then echo 1; elif [ $$n -ge 4 ]; then echo 2; else echo 3; fi))

test: build
	GLIMMET_TIMEOUT_SCALE=$(TIMEOUT_SCALE) ctest --test-dir $(NATIVE_DIR) --output-on-failure -j $(CORES)

# Every fuzz target at once for FUZZ_SECONDS each; crash inputs are kept in build/fuzz/long/NAME/crashes.
fuzz: fuzzers
	@bash tests/fuzz/run-fuzzer.sh long $(FUZZ_DIR)/targets.txt $(FUZZ_DIR)/long $(FUZZ_SECONDS)

dist: win32
	@rm -rf dist/Glimmet && mkdir -p dist/Glimmet
	@cp $(WIN32_DIR)/bin/Glimmet.exe $(WIN32_DIR)/bin/HOOKPROC.DLL $(WIN32_DIR)/bin/Updater.exe \
		$(WIN32_DIR)/bin/THIRD-PARTY-NOTICES.txt dist/Glimmet/
	@mkdir -p dist/Glimmet/tessdata && cp $(WIN32_DIR)/bin/tessdata/rus.traineddata \
		$(WIN32_DIR)/bin/tessdata/eng.traineddata dist/Glimmet/tessdata/
	@echo "dist/Glimmet: $$(ls dist/Glimmet | tr '\n' ' ')"

# The installer, the portable zip and their checksums in dist/release/, reproducibly (tools/release.sh).
release: deps
	@JOBS=$(JOBS) tools/release.sh

run: dist native
	@tools/run.sh dist/Glimmet/Glimmet.exe $(NATIVE_DIR)/bin/glimmet-service

# Pictures of every window at 100 % and 150 % under Wine, into docs/images (tools/screenshots.sh).
screenshots: win32 native
	@tools/screenshots.sh $(WIN32_DIR) $(NATIVE_DIR)/bin/glimmet-service

# Benchmark programs in release trees; they print figures and ratios and never fail on a time.
bench: deps
	@tools/bench.sh

format:
	@find src tests peers hookdll -name '*.cpp' -o -name '*.h' 2>/dev/null | xargs -r clang-format -i

clean:
	rm -rf build dist
