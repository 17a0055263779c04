#!/usr/bin/env bash
# Serving the embedded asset table against plain brotli decoding of the same streams.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build/shell}
cmake --build "$BUILD_DIR" --target bench_assets >/dev/null
exec "$BUILD_DIR/bench/assets/bench_assets" "$@"
