#!/usr/bin/env bash
# `make run`'s script (scripts/run.sh) with a stand-in for the shell program: everything it started is gone and
# its port is free once the window closes or the script is told to stop; a taken port is refused before anything
# starts; and a build step run again right after a build has nothing to do.
# Ends with "run-script: N passed, N failed".
set -uo pipefail
set -m # background jobs keep SIGINT, as under a terminal
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
passed=0
failed=0
holder=""
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

check() { # name condition-command...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "  ✓ $name"; else failed=$((failed + 1)); echo "  ✗ $name"; fi
}

# Waits for a condition, up to a deadline (seconds, checked every 0.1 s).
wait_until() { # seconds command...
  local deadline=$(($(date +%s) + $1)); shift
  until "$@"; do
    [ "$(date +%s)" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

free_port() {
  node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close();})'
}
port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port_free() { ! port_in_use "$1"; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# Processes still alive that carry this run's mark in their environment (the script and all it started).
leftovers() { # mark
  grep -las "RUN_SCRIPT_TEST_MARK=$1" /proc/[0-9]*/environ | sed -E 's#/proc/([0-9]+)/environ#\1#' | tr '\n' ' '
}
none_left() { [ -z "$(leftovers "$1")" ]; }

# The script's exit status once it ends within the time given; one that does not is killed and counts as 255,
# never waited for without end.
ended() { # pid seconds
  if wait_until "$2" gone "$1"; then
    wait "$1"
    return
  fi
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  return 255
}

# The window: records that it ran and what the service answered, then closes or stays open.
standin=$work/standin.sh
cat >"$standin" <<'SH'
#!/bin/sh
echo $$ >"$STANDIN_DIR/shell.pid"
curl -fsS "http://127.0.0.1:$PORT/api/v1/client-version" >"$STANDIN_DIR/reply" 2>/dev/null
[ "$STANDIN_MODE" = open ] && exec tail -f /dev/null
exit 0
SH
chmod +x "$standin"

start_run() { # mode mark port dir
  mkdir -p "$4"
  # Default signal handling, as under a terminal: a test started in the background would otherwise hand the
  # script an ignored SIGINT, which no trap can take back.
  RUN_SCRIPT_TEST_MARK=$2 STANDIN_MODE=$1 STANDIN_DIR=$4 PORT=$3 SHELL_BIN=$standin DISPLAY=${DISPLAY:-:0} \
    env --default-signal bash scripts/run.sh >"$4/out" 2>&1 &
  run_pid=$!
}

echo "run-script:"

# The window closes: the script ends with it, and takes the service along.
port=$(free_port)
dir=$work/closed
start_run exit closed-$$ "$port" "$dir"
ended "$run_pid" 60; status=$?
check "the window closes: the script ends with status 0" test "$status" -eq 0
check "the window closes: the service answered while it was open" test -s "$dir/reply"
check "the window closes: no process of the run is left" none_left closed-$$
check "the window closes: the port is free" port_free "$port"

# Told to stop while the window is open.
for signal in TERM INT HUP; do
  port=$(free_port)
  dir=$work/$signal
  start_run open "$signal-$$" "$port" "$dir"
  if wait_until 60 test -s "$dir/reply"; then
    kill -"$signal" "$run_pid"
    if wait_until 30 gone "$run_pid"; then
      wait "$run_pid" 2>/dev/null
    else
      check "SIG$signal: the script ends" false
    fi
    check "SIG$signal: no process of the run is left" none_left "$signal-$$"
    check "SIG$signal: the port is free" port_free "$port"
  else
    check "SIG$signal: the service and the window started ($(tail -n 3 "$dir/out" | tr '\n' ' '))" false
    kill -TERM "$run_pid" 2>/dev/null
  fi
  for pid in $(leftovers "$signal-$$"); do kill -KILL "$pid" 2>/dev/null; done
done

# Something else holds the port: refused before the service or the window starts, and left alone.
port=$(free_port)
node -e 'require("net").createServer().listen(Number(process.argv[1]),"127.0.0.1")' "$port" &
holder=$!
wait_until 10 port_in_use "$port"
dir=$work/taken
start_run exit taken-$$ "$port" "$dir"
ended "$run_pid" 30; status=$?
check "a taken port: the script refuses with an error status" test "$status" -ne 0 -a "$status" -ne 255
check "a taken port: the message names the port and says it is in use" grep -q "port $port on 127.0.0.1 is already in use" "$dir/out"
check "a taken port: neither the service nor the window started" test ! -e "$dir/shell.pid" -a -z "$(leftovers taken-$$)"
check "a taken port: the program holding it is left running" kill -0 "$holder"
kill "$holder"; wait "$holder" 2>/dev/null; holder=""

# A build step run again with nothing changed does nothing and says so in one line.
if [ -f dist/web/index.html ] && [ -f build/shell/build.ninja ]; then
  bash scripts/build-web.sh >/dev/null 2>&1
  out=$(bash scripts/build-web.sh 2>&1)
  check "web export again: up to date in one line ($out)" test "$out" = "web: up to date (dist/web)"
  bash scripts/build-shell.sh >/dev/null 2>&1
  out=$(bash scripts/build-shell.sh 2>&1)
  check "shell build again: up to date in one line ($out)" test "$out" = "shell: up to date (build/shell/corvessa)"
  check "shell build again: the log says nothing to do" grep -q '^ninja: no work to do' build/logs/shell.log
else
  check "the build steps again: there is a build to check (run make build first)" false
fi

echo "run-script: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
