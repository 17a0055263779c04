#!/usr/bin/env bash
# 10,000 gateway events on one subscribed stream, handled by the client in the page, against a bare WebSocket in
# the same page receiving the same events. Target: no main-thread task over 50 ms, by the page's Long Tasks API
# (checked against a test task first) and by a Chromium trace of a second pass.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec npx tsx bench/realtime/run.ts "$@"
