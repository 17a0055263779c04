#!/usr/bin/env bash
# The room view's message list on 10,000 seeded messages of mixed markdown in headless Chromium: time to open at
# the newest message and at one 5,000 back (against a room of 120), then a wheel scroll from the newest to the
# oldest through every page: the longest main-thread task (target: none over 50 ms), the most message rows
# rendered at once (bounded by the viewport) and the JS heap after scrolling back against the heap at first open
# (target: at most 1.5x). Needs dist/web (`make web`).
set -euo pipefail
cd "$(dirname "$0")/../.."
exec npx tsx bench/message-list/run.ts "$@"
