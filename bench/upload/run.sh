#!/usr/bin/env bash
# Upload-session PUTs through the command against the same PUTs made by curl in the same run.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build/shell}
cmake --build "$BUILD_DIR" --target bench_upload >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$BUILD_DIR/bench/upload/bench_upload" "$work"
