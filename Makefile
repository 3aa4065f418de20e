# The two set-up commands of the README, plus the sanitizer and fuzz builds.
# Every target installs what is missing first, so a fresh machine needs nothing else.

QUIB_ROM_DIR      ?= $(abspath ../shared/roms)
QUIB_TESTDATA_DIR ?= $(abspath ../shared/testdata)
JOBS              ?= $(shell nproc)
PREFIX            ?= /usr/local
CMAKE_FLAGS       := -G Ninja -DQUIB_ROM_DIR=$(QUIB_ROM_DIR) -DQUIB_TESTDATA_DIR=$(QUIB_TESTDATA_DIR)

.PHONY: deps build test run run-cdmenu install package test-asan test-tsan fuzz bench clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)

test: build
	cd build && ctest -j $(JOBS) --output-on-failure --timeout 900

# The desktop program; `make run FILE=game.tap` opens a file at start-up.
# Only the program and what it embeds are built, not the tests and tools.
run: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS) --target quib
	build/shell/quib $(FILE)

# `make install PREFIX=/usr DESTDIR=/tmp/stage`: the program, its desktop
# entry, file types, icons, AppStream entry and help pages.
install: build
	@cmake -S . -B build -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	DESTDIR=$(DESTDIR) cmake --install build

# A Debian package of the same, installed under /usr: build/quib_*.deb.
package: build
	cd build && cpack -G DEB

# The CD front-end: only its own targets, then the program from its folder beside the disc.
run-cdmenu: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS) --target cdmenu
	build/cdmenu/cdmenu

test-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUIB_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan_suppressions.txt \
	  ctest -j $(JOBS) --output-on-failure --timeout 1800 -LE 'slow|realtime'

# The emulation thread's tests under ThreadSanitizer; any report fails them.
test-tsan: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIB_TSAN=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target emulation_thread_tests
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/tests/run/emulation_thread_tests

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIB_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	@echo "fuzz targets are in build-fuzz/fuzz/"

bench: build
	build/bench/core_bench $(QUIB_TESTDATA_DIR)/z80/zex/zexdoc.com
	build/bench/render_bench
	build/bench/sound_bench
	build/bench/tape_bench $(QUIB_TESTDATA_DIR)/corpus
	build/bench/disk_bench
	build/bench/riff_bench $(QUIB_TESTDATA_DIR)
	build/bench/pacing_bench 20 2
	build/bench/status_refresh_bench
	build/bench/debugger_bench
	build/bench/sdl_sound_bench 60
	bash bench/quib_cpu_bench.sh build/shell/quib prompt off
	bash bench/quib_cpu_bench.sh build/shell/quib prompt on
	bash bench/quib_cpu_bench.sh build/shell/quib changing off

clean:
	rm -rf build build-asan build-tsan build-fuzz
