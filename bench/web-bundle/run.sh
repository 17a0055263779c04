#!/usr/bin/env bash
# Script weight of the first render of /login and /h against the whole web build (needs `make web`).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ ! -f dist/web/login.html ]; then
  echo "web-bundle: dist/web is missing; run make web first" >&2
  exit 1
fi
npx tsx bench/web-bundle/measure.ts
