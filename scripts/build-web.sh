#!/usr/bin/env bash
# Static export of the web client into dist/web (the shell embeds this folder).
set -euo pipefail
cd "$(dirname "$0")/.."
rm -rf dist/web
EXPO_OFFLINE=1 CI=1 EXPO_NO_TELEMETRY=1 npx expo export --platform web --output-dir dist/web
test -f dist/web/index.html
