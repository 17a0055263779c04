#!/usr/bin/env bash
# The unified search over a service holding 100,000 messages, in the signed-in app (dist/web) in headless
# Chromium: the client's time from the last keystroke to painted results against the service's own response time
# for the same search (ratio; target: the client adds at most 150 ms beyond the 300 ms debounce and the
# service's time), and the overlay's typing latency (keystroke to painted field; target: p95 at most 50 ms).
# Needs dist/web (`make web`).
set -euo pipefail
cd "$(dirname "$0")/../.."
exec npx tsx bench/search/run.ts "$@"
