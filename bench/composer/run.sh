#!/usr/bin/env bash
# Typing latency in the room's composer holding 60000 characters (plain field and rich editor), key press to painted
# character, median and worst, against a bare textarea in the same page.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec npx tsx bench/composer/run.ts "$@"
