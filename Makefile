# Set-up, build, run and test on Debian 12. See README.md.
BUILD_DIR ?= build
JOBS ?= 2
PACKAGES := g++ cmake make pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev \
            libgtest-dev libgmock-dev libbenchmark-dev fonts-wqy-zenhei xvfb xdotool x11-utils
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build run test bench clean

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing: $$missing"; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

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

bench: build
	./bench/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
