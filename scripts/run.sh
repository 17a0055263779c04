#!/usr/bin/env bash
# `make run`: the local service on 127.0.0.1:$PORT (default 3000), then the shell. The embedded web client talks
# to http://127.0.0.1:3000 unless told otherwise, so with another PORT only the browser client follows it.
set -euo pipefail
cd "$(dirname "$0")/.."
PORT=${PORT:-3000}
SHELL_BIN=${SHELL_BIN:-build/shell/corvessa}
URL="http://127.0.0.1:${PORT}"

PORT=$PORT npx tsx local-service/src/main.ts &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
  if curl -fsS -o /dev/null "$URL/api/v1/client-version" 2>/dev/null; then break; fi
  if ! kill -0 "$service_pid" 2>/dev/null; then echo "local service failed to start" >&2; exit 1; fi
  sleep 0.1
done
echo "Local service: $URL (the web client in a browser: $URL/)"

if [ -x "$SHELL_BIN" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  [ "$PORT" = 3000 ] || echo "note: the shell's embedded client expects the service on port 3000" >&2
  "$SHELL_BIN" "$@"
else
  [ -x "$SHELL_BIN" ] || echo "The shell is not built ($SHELL_BIN); serving the web client only." >&2
  [ -x "$SHELL_BIN" ] && echo "No display; serving the web client only." >&2
  wait "$service_pid"
fi
