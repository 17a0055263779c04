#!/usr/bin/env bash
# `make run`: the local service on 127.0.0.1:$PORT (default 3000), then the shell. The embedded web client talks
# to http://127.0.0.1:3000 unless told otherwise, so with another PORT only the browser client follows it.
# Everything started here runs in process groups of its own and is ended, whole, when this script ends: the
# window closed, Ctrl-C, a TERM or HUP, or a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
PORT=${PORT:-3000}
SHELL_BIN=${SHELL_BIN:-build/shell/corvessa}
URL="http://127.0.0.1:${PORT}"

groups=()
stop_groups() {
  local g
  for g in "${groups[@]}"; do kill -TERM -- "-$g" 2>/dev/null || true; done
  # A group is gone once none of its processes is left; whatever ignores TERM for 5 s is killed.
  for _ in $(seq 1 50); do
    local alive=0
    for g in "${groups[@]}"; do if kill -0 -- "-$g" 2>/dev/null; then alive=1; fi; done
    [ "$alive" -eq 0 ] && break
    sleep 0.1
  done
  for g in "${groups[@]}"; do kill -KILL -- "-$g" 2>/dev/null || true; done
  groups=()
}
trap stop_groups EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Started with setsid from this non-leader child, the process is the leader of a new group whose id is its pid.
start_group() { # command...
  setsid "$@" &
  groups+=("$!")
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

if port_in_use "$PORT"; then
  holder=$(ss -Htlnp "sport = :$PORT" 2>/dev/null | grep -o 'users:(([^)]*))' | head -n 1 || true)
  {
    echo "make run: port $PORT on 127.0.0.1 is already in use${holder:+ ($holder)}; the local service cannot start."
    echo "Stop what is listening there (an earlier local service, for example), or pick another port: make run PORT=<port>."
  } >&2
  exit 1
fi

start_group env PORT="$PORT" npx tsx local-service/src/main.ts
service=${groups[0]}

ready=0
for _ in $(seq 1 300); do
  if ! kill -0 "$service" 2>/dev/null; then echo "make run: the local service failed to start" >&2; exit 1; fi
  if curl -fsS -o /dev/null "$URL/api/v1/client-version" 2>/dev/null; then ready=1; break; fi
  sleep 0.1
done
if [ "$ready" -ne 1 ]; then echo "make run: the local service did not answer on $URL within 30 s" >&2; exit 1; fi
echo "Local service: $URL (the web client in a browser: $URL/)"

if [ -x "$SHELL_BIN" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  [ "$PORT" = 3000 ] || echo "note: the shell's embedded client expects the service on port 3000" >&2
  start_group "$SHELL_BIN" "$@"
  shell=${groups[1]}
  # `wait` returns when the window is closed, and lets a signal's trap run at once.
  status=0
  wait "$shell" || status=$?
  exit "$status"
else
  [ -x "$SHELL_BIN" ] || echo "The shell is not built ($SHELL_BIN); serving the web client only." >&2
  [ -x "$SHELL_BIN" ] && echo "No display; serving the web client only." >&2
  status=0
  wait "$service" || status=$?
  exit "$status"
fi
