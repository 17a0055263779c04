#!/usr/bin/env bash
# Runs every test runner the project has and ends with one line "N passed, N failed" summed over all of them.
# Each stage's full output goes to build/test-logs/<stage>.log; a stage that cannot count its tests counts as
# one test that passed or failed by its exit code.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build/shell}
LOGS=build/test-logs
mkdir -p "$LOGS"
total_pass=0
total_fail=0

record() { # stage pass fail
  printf '%-14s %s passed, %s failed\n' "$1:" "$2" "$3"
  total_pass=$((total_pass + $2))
  total_fail=$((total_fail + $3))
}

# Stage output must end with a line "N passed, N failed" (a word and colon may stand before it).
run_counted() { # stage command...
  local stage=$1; shift
  local log="$LOGS/$stage.log"
  "$@" >"$log" 2>&1
  local rc=$?
  local line
  line=$(grep -E '^([A-Za-z0-9_-]+: *)?[0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    local p f
    p=$(sed -E 's/^([A-Za-z0-9_-]+: *)?([0-9]+) passed, ([0-9]+) failed.*/\2/' <<<"$line")
    f=$(sed -E 's/^([A-Za-z0-9_-]+: *)?([0-9]+) passed, ([0-9]+) failed.*/\3/' <<<"$line")
    if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
    record "$stage" "$p" "$f"
  elif [ "$rc" -eq 0 ]; then
    record "$stage" 1 0
  else
    record "$stage" 0 1
  fi
  if [ "$rc" -ne 0 ]; then
    echo "---- $stage failed (exit $rc); last lines of $log:"
    tail -n 40 "$log"
    echo "----"
  fi
}

# The C++ tests. A missing build is a failed stage, never a silent one; a test ctest did not run (skipped,
# disabled, not run) counts as failed: nothing here may pass by not running.
ctest_stage() {
  local log="$LOGS/ctest.log"
  if [ ! -f "$BUILD_DIR/CTestTestfile.cmake" ]; then
    echo "no C++ build at $BUILD_DIR (no CTestTestfile.cmake)" >"$log"
    record ctest 0 1
    echo "---- ctest: no C++ build at $BUILD_DIR; build the shell first (make shell)"
    return
  fi
  # Window tests need an X display and a session bus; unit tests don't mind having them.
  dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" \
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 300 >"$log" 2>&1
  local rc=$?
  local line p=0 f=0 unrun
  # "The following tests did not run:" lists the skipped tests (which ctest counts as passed) and the disabled
  # ones (which it leaves out of its total); "Not Run" ones are already among its failures.
  unrun=$(awk '/^The following tests did not run:/ {on = 1; next} on && /^[[:space:]]*$/ {on = 0}
               on && /^[[:space:]]+[0-9]+ - / {print}' "$log")
  local unrun_count=0 skipped_count=0
  if [ -n "$unrun" ]; then
    unrun_count=$(wc -l <<<"$unrun")
    skipped_count=$(grep -c '(Skipped)$' <<<"$unrun")
  fi
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    local all
    f=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    all=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
    p=$((all - f - skipped_count))
    f=$((f + unrun_count))
  else
    f=1
  fi
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  record ctest "$p" "$f"
  if [ "$unrun_count" -gt 0 ]; then
    echo "---- ctest: $unrun_count test(s) did not run, counted as failed:"
    echo "$unrun"
    echo "----"
  fi
  if [ "$rc" -ne 0 ]; then
    echo "---- ctest failed; failures:"
    grep -E '(Failed|\*\*\*)' "$log" | tail -n 40
    echo "----"
  fi
}

ctest_stage

if [ -f package.json ]; then
  run_counted jest bash -c 'CI=true npx jest --ci --json --outputFile=build/test-logs/jest.json; rc=$?;
    node -e "const r=require(\"./build/test-logs/jest.json\");console.log(\"jest: \"+r.numPassedTests+\" passed, \"+(r.numFailedTests+r.numRuntimeErrorTestSuites)+\" failed\")"; exit $rc'
  run_counted typecheck npx tsc --noEmit
  run_counted lint npx eslint . --max-warnings=0
  if [ -d e2e/browser ]; then run_counted e2e-browser npm run --silent e2e; fi
fi

# `make run`'s script: what it starts ends with it, a taken port is refused, a second build has nothing to do.
run_counted run-script bash scripts/tests/run-script.test.sh

if [ -d e2e/shell ] && [ -x e2e/shell/run.sh ]; then
  run_counted e2e-shell bash e2e/shell/run.sh
fi

echo
echo "$total_pass passed, $total_fail failed"
[ "$total_fail" -eq 0 ]
