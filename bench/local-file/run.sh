#!/usr/bin/env bash
# The page reading a 100 MiB local file through the shell against fetching it from a loopback HTTP server.
# The benchmark starts its own X server and web driver session.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build/shell}
cmake --build "$BUILD_DIR" --target bench_local_file corvessa >/dev/null
exec dbus-run-session -- "$BUILD_DIR/bench/local-file/bench_local_file" "$BUILD_DIR/corvessa" "$@"
