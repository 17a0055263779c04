#!/usr/bin/env bash
# Restore of a saved query cache (5,000 queries) against a raw IndexedDB read of the same record.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec npx tsx bench/query-restore/run.ts "$@"
