#!/usr/bin/env bash
# Restore of a saved query cache (5,000 queries) against reading and parsing the same record from IndexedDB.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec npx tsx bench/query-restore/run.ts "$@"
