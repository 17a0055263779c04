#!/usr/bin/env bash
# Start-up and memory of the shell against WebKitGTK's MiniBrowser, measured in the same run on the same tree:
#   1. time from process start to the start page's DOMContentLoaded, 10 runs each, medians (target ratio <= 1.0);
#   2. resident memory of the shell's own process after load against MiniBrowser's UI process, the lowest of the
#      runs (target <= 1.0). Both programs' figures take one of two values about 5.3 MB apart (the size of one
#      window-sized drawing buffer), so a median compares which value each happened to show more often; the lower
#      one compares the same state of both.
# The shell embeds a copy of the web build whose start page logs the DOMContentLoaded time on the console;
# MiniBrowser loads the same copy from a loopback static server. Exits non-zero when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD

# Its own display the size of the shell's window, with a window manager: the shell opens maximized on a first start
# and MiniBrowser runs full-screen, so both draw the same area (drawing buffers are a large part of the memory).
if [ -z "${CORVESSA_BENCH_DISPLAY:-}" ]; then
  CORVESSA_BENCH_DISPLAY=1 exec dbus-run-session -- xvfb-run -a -s "-screen 0 1460x960x24" bash "$0" "$@"
fi
openbox >/dev/null 2>&1 &
WM_PID=$!
sleep 0.5

RUNS=${RUNS:-10}
WORK=$ROOT/build/bench-shell-start
WEB=$ROOT/dist/web
[ -f "$WEB/index.html" ] || WEB=$ROOT/shell/tests/fixtures/web
MINIBROWSER=/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser

# The measured tree: the web build with a marker logged at DOMContentLoaded.
rm -rf "$WORK/tree"
mkdir -p "$WORK"
cp -r "$WEB" "$WORK/tree"
MARK='<script>document.addEventListener("DOMContentLoaded",function(){console.log("corvessa-bench-dcl "+Date.now())})</script>'
python3 - "$WORK/tree/index.html" "$MARK" <<'PY'
import sys, re
path, mark = sys.argv[1], sys.argv[2]
html = open(path, encoding="utf-8").read()
m = re.search(r"<head[^>]*>", html, re.I)
html = html[:m.end()] + mark + html[m.end():] if m else mark + html
open(path, "w", encoding="utf-8").write(html)
PY

echo "building the shell with the measured tree (Release)..."
cmake -S shell -B "$WORK/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVESSA_WEB_DIR="$WORK/tree" >"$WORK/cmake.log" 2>&1
cmake --build "$WORK/build" --target corvessa >>"$WORK/cmake.log" 2>&1
SHELL_BIN=$WORK/build/corvessa

PORT=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$WORK/tree" >"$WORK/http.log" 2>&1 &
HTTP_PID=$!
trap 'kill $HTTP_PID $WM_PID 2>/dev/null || true' EXIT
for _ in $(seq 50); do curl -sf "http://127.0.0.1:$PORT/index.html" >/dev/null && break; sleep 0.1; done

now_ms() { date +%s%3N; }

# measure <label> <command...>: prints "<ms-to-DCL> <rss-kB>" of one run.
measure() {
  local out="$WORK/run.out" home
  home=$(mktemp -d /tmp/corvessa-bench-XXXXXX)
  mkdir -p "$home/run" && chmod 700 "$home/run"
  : >"$out"
  local t0
  t0=$(now_ms)
  XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run \
    CORVESSA_SHELL_CONSOLE=1 "$@" >"$out" 2>&1 &
  local pid=$!
  local dcl=""
  for _ in $(seq 600); do
    dcl=$(grep -ao 'corvessa-bench-dcl [0-9]*' "$out" | head -n 1 | awk '{print $2}') || true
    [ -n "$dcl" ] && break
    sleep 0.02
  done
  sleep 1  # settle after load
  local rss
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$home" 2>/dev/null || true  # helper processes may still be exiting
  if [ -z "$dcl" ]; then echo "no DOMContentLoaded within 12 s" >&2; return 1; fi
  echo "$((dcl - t0)) $rss"
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

: >"$WORK/shell.txt"
: >"$WORK/mini.txt"
for i in $(seq "$RUNS"); do
  measure "$SHELL_BIN" >>"$WORK/shell.txt"
  measure "$MINIBROWSER" --full-screen --enable-write-console-messages-to-stdout=true "http://127.0.0.1:$PORT/" >>"$WORK/mini.txt"
done

shell_ms=$(awk '{print $1}' "$WORK/shell.txt" | median)
mini_ms=$(awk '{print $1}' "$WORK/mini.txt" | median)
lowest() { sort -n | head -n 1; }
shell_kb=$(awk '{print $2}' "$WORK/shell.txt" | lowest)
mini_kb=$(awk '{print $2}' "$WORK/mini.txt" | lowest)
start_ratio=$(awk -v a="$shell_ms" -v b="$mini_ms" 'BEGIN {printf "%.3f", a / b}')
rss_ratio=$(awk -v a="$shell_kb" -v b="$mini_kb" 'BEGIN {printf "%.3f", a / b}')

echo "start to DOMContentLoaded, median of $RUNS: shell ${shell_ms} ms, MiniBrowser ${mini_ms} ms, ratio ${start_ratio} (target <= 1.0)"
echo "resident memory after load, lowest of $RUNS: shell ${shell_kb} kB, MiniBrowser UI process ${mini_kb} kB, ratio ${rss_ratio} (target <= 1.0)"
ok=1
awk -v r="$start_ratio" 'BEGIN {exit !(r <= 1.0)}' || ok=0
awk -v r="$rss_ratio" 'BEGIN {exit !(r <= 1.0)}' || ok=0
[ "$ok" -eq 1 ]
