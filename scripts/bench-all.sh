#!/usr/bin/env bash
# Runs every benchmark (bench/*/run.sh); each prints its figures and its ratio against its peer measured in the
# same run, and exits non-zero when it misses its target. Ends with one line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
pass=0
fail=0
for run in bench/*/run.sh; do
  [ -f "$run" ] || continue
  name=$(basename "$(dirname "$run")")
  echo "== $name"
  if bash "$run"; then
    pass=$((pass + 1))
  else
    echo "== $name: missed its target or failed"
    fail=$((fail + 1))
  fi
done
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
