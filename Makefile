# Entry points. `make run` and `make test` do all set-up on a fresh Debian machine.
SHELL := /bin/bash
BUILD_DIR ?= build/shell
JOBS ?= $(shell nproc)
PORT ?= 3000

.PHONY: all setup deps web shell build run test test-shell test-web test-e2e bench clean

all: build

setup:
	bash scripts/setup-debian.sh

# npm ci only when the lock changed since the last install.
node_modules/.package-lock.json: package-lock.json package.json
	npm ci --no-audit --no-fund
	@touch $@

deps: setup
	@if [ -f package-lock.json ]; then $(MAKE) --no-print-directory node_modules/.package-lock.json; fi

web: deps
	@if [ -f package.json ]; then bash scripts/build-web.sh; fi

shell: setup
	cmake -S shell -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The web client is built first so that the shell embeds it.
build: web
	$(MAKE) --no-print-directory shell

run: build
	bash scripts/run.sh

test: build
	bash scripts/test-all.sh

bench: build
	bash scripts/bench-all.sh

clean:
	rm -rf build dist
