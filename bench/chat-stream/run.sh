#!/usr/bin/env bash
# A 400-chunk answer streamed 10 ms apart through the chat controller in headless Chromium: response slot updates
# (bound: one per 50 ms of streaming, plus two), the longest main-thread task while it streams (target: none over
# 50 ms, by the Long Tasks API checked against a test task first), and the time from ai_complete to the stored
# answer replacing the slot.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec npx tsx bench/chat-stream/run.ts "$@"
