#!/usr/bin/env bash
# 10,000 gateway events on one subscribed stream, handled by the client in the page, against a bare WebSocket in
# the same page receiving the same events; the client's longest main-thread task must stay under 50 ms.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec npx tsx bench/realtime/run.ts "$@"
