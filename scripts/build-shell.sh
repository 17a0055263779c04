#!/usr/bin/env bash
# Builds the shell into $BUILD_DIR (default build/shell). CMake configures once; later builds let the build
# system rerun the configure step only when a CMake input changed. The output goes to build/logs/shell.log.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build/shell}
JOBS=${JOBS:-$(nproc)}
log=build/logs/shell.log
mkdir -p build/logs

fail() { # status
  echo "shell: the build failed (exit $1); last lines of $log:" >&2
  tail -n 40 "$log" >&2
  exit "$1"
}

: >"$log"
if [ ! -f "$BUILD_DIR/build.ninja" ] || [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  echo "shell: configuring $BUILD_DIR (log: $log)"
  cmake -S shell -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >>"$log" 2>&1 || fail $?
fi
cmake --build "$BUILD_DIR" -j "$JOBS" >>"$log" 2>&1 || fail $?
if grep -q '^ninja: no work to do' "$log"; then
  echo "shell: up to date ($BUILD_DIR/corvessa)"
else
  echo "shell: built $BUILD_DIR/corvessa (log: $log)"
fi
