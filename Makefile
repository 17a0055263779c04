# Entry points. `make run` and `make test` do all set-up on a fresh Debian machine.
SHELL := /bin/bash
BUILD_DIR ?= build/shell
JOBS ?= $(shell nproc)
PORT ?= 3000

.PHONY: all setup deps web shell build run test test-shell test-web test-e2e bench clean \
	install-desktop-entry uninstall-desktop-entry

all: build

setup:
	@bash scripts/setup-debian.sh

# npm ci only when the lock changed since the last install.
node_modules/.package-lock.json: package-lock.json package.json
	npm ci --no-audit --no-fund
	@touch $@

deps: setup
	@if [ -f package-lock.json ]; then $(MAKE) -s --no-print-directory node_modules/.package-lock.json; fi

# Both steps are incremental and print one line each; their full output is in build/logs/.
web: deps
	@if [ -f package.json ]; then bash scripts/build-web.sh; fi

shell: setup
	@BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) bash scripts/build-shell.sh

# The web client is built first so that the shell embeds it.
build: web
	@$(MAKE) -s --no-print-directory shell

# The desktop entry registers the program for its link schemes, so the browser sign-in can come back to it.
run: build
	@bash scripts/desktop-entry.sh install $(BUILD_DIR)/corvessa
	@PORT=$(PORT) bash scripts/run.sh

install-desktop-entry: shell
	@bash scripts/desktop-entry.sh install $(BUILD_DIR)/corvessa

uninstall-desktop-entry:
	@bash scripts/desktop-entry.sh uninstall

test: build
	bash scripts/test-all.sh

bench: build
	bash scripts/bench-all.sh

clean:
	rm -rf build dist
