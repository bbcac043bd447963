# Set-up, build, run and test on Debian 12. See README.md.
BUILD_DIR ?= build
JOBS ?= 2
PACKAGES := g++ cmake make pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev \
            libgtest-dev libgmock-dev libbenchmark-dev libicu-dev fonts-wqy-zenhei xvfb xdotool \
            x11-utils qt6-translations-l10n clang libclang-rt-14-dev dpkg-dev
# The package checks and the Chinese input-method test.
PACKAGES += file lintian appstream desktop-file-utils python3 dbus-daemon \
            fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6
# Saving on real file systems: btrfs images, ACLs and extended attributes.
PACKAGES += btrfs-progs acl attr
# The accessibility test and figures: the real window with an AT-SPI client on a session bus of
# their own.
PACKAGES += dbus at-spi2-core python3-gi gir1.2-atspi-2.0
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

FUZZ_SECONDS ?= 30
PREFIX ?= /usr/local

.PHONY: deps configure build run test test-sanitize fuzz bench install package test-package clean

# Installs those of the packages $(1) that are missing.
define install_missing
	@missing=$$(for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing: $$missing"; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "There is no display to show the window on: set DISPLAY (or start Xvfb) and run make run again."; \
		exit 1; \
	fi
	./$(BUILD_DIR)/movarin-sql

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON
	cmake --build build-sanitize -j$(JOBS)
	cd build-sanitize && \
		ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j$(JOBS)

# Each libFuzzer target for FUZZ_SECONDS, starting from its seed corpus in fuzz/corpus/.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON
	cmake --build build-fuzz -j$(JOBS)
	@for target in $$(find build-fuzz -maxdepth 1 -type f -executable -name "fuzz_*"); do \
		name=$$(basename $$target); \
		mkdir -p build-fuzz/corpus/$$name; \
		seeds=fuzz/corpus/$$name; [ -d $$seeds ] || seeds=; \
		echo "== $$name"; \
		$$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			build-fuzz/corpus/$$name $$seeds > build-fuzz/$$name.log 2>&1; \
		status=$$?; \
		grep -E "stat::number_of_executed_units|ERROR|disagree" build-fuzz/$$name.log; \
		[ $$status -eq 0 ] || { tail -40 build-fuzz/$$name.log; exit 1; }; \
	done

bench: build
	./bench/run.sh $(BUILD_DIR)
	./bench/accessibility.sh $(BUILD_DIR)

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: build
	cd $(BUILD_DIR) && cpack

# The package's files and dependencies, then lintian, appstreamcli and desktop-file-validate.
test-package: package
	./tests/package/check.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
