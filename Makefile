BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup configure build run test bench screenshot package clean

setup:
	@sh scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Without a display the window opens on a virtual one, so the command still works over ssh.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then $(BUILD)/src/quillon; \
	else echo "No display found; starting on a virtual X server (xvfb-run)."; xvfb-run -a $(BUILD)/src/quillon; fi

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2

bench: build
	@cmake --build $(BUILD) --target bench

# A Debian package of the programs, their data, desktop entry, icon and man pages.
package: build
	@cd $(BUILD) && cpack

screenshot: build
	@sh scripts/screenshot.sh $(BUILD)

clean:
	rm -rf $(BUILD)
