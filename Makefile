# Two commands do everything on a fresh Debian 12 machine: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps configure build program run test test-asan bench fuzz format clean install package \
	check-deb screenshot

all: build

deps:
	@scripts/install-deps.sh build

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program and what it links, without the tests and benchmarks that `build` makes too.
program: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tessaly

run: program
	@scripts/install-deps.sh run
	@scripts/run.sh $(BUILD)

# Formatting, the includes across the layers, the programs the tests start, every test, then
# every test again built with the address and undefined-behaviour sanitizers.
test: build
	@scripts/install-deps.sh test
	@scripts/check-format.sh
	@scripts/check-layers.sh
	@scripts/check-test-tools.sh
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error -j $(JOBS)
	@$(MAKE) --no-print-directory test-asan

test-asan:
	@[ -f build-asan/build.ninja ] || cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

bench: build
	@scripts/install-deps.sh bench
	@scripts/bench.sh $(BUILD)

# The program, its menu entry, icons and metadata under PREFIX (DESTDIR is honoured).
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package, $(BUILD)/tessaly_<version>_<architecture>.deb.
package: build
	@scripts/install-deps.sh package
	@cd $(BUILD) && cpack --config CPackConfig.cmake

# That package installed into a new, clean Debian 12 root and started there on a virtual display
# (root and the network needed; not part of make test).
check-deb: package
	@scripts/install-deps.sh check-deb
	@scripts/check-deb-in-clean-root.sh $(BUILD)

# The README's picture of the main window, docs/main-window.png.
screenshot: build
	@scripts/install-deps.sh docs
	@scripts/screenshot.sh $(BUILD)/tessaly

fuzz: deps
	@scripts/install-deps.sh fuzz
	@scripts/fuzz.sh

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
