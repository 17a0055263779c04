#!/usr/bin/env bash
# One room's message store in headless Chromium: 10,000 server messages upserted and 1,000 reaction and edit merges,
# against plain object writes of the same records, with and without a subscriber watching the room; the same at
# 40,000 messages to show the cost stays per message;
# and the saved size of a 5,000-message room against the JSON of its messages alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec npx tsx bench/message-store/run.ts "$@"
