#!/usr/bin/env bash
# Static export of the web client into dist/web (the shell embeds this folder). The build is made beside it and
# swapped in at the end, so readers of dist/web never see a half-written tree.
# Incremental: the export is skipped when none of its inputs changed since the last one (dist/.web-inputs holds
# their content hash), and an export identical to the tree in place leaves that tree untouched, so the shell
# does not re-embed it. The export's output goes to build/logs/web.log.
set -euo pipefail
cd "$(dirname "$0")/.."
log=build/logs/web.log
stamp=dist/.web-inputs
mkdir -p dist build/logs

# Everything the export reads: sources, static files, configuration, the locked packages, this script, the
# EXPO_PUBLIC_* settings inlined at build time and the toolchain's version.
inputs_hash() {
  local sources=(app components lib public assets app.json babel.config.js metro.config.js tsconfig.json
    package.json package-lock.json scripts/build-web.sh scripts/build-push-worker.mjs)
  local present=()
  for s in "${sources[@]}"; do [ -e "$s" ] && present+=("$s"); done
  {
    find "${present[@]}" -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum
    env | grep '^EXPO_PUBLIC_' | LC_ALL=C sort || true
    node --version
  } | sha256sum | cut -d ' ' -f 1
}

hash=$(inputs_hash)
if [ -f dist/web/index.html ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$hash" ]; then
  echo "web: up to date (dist/web)"
  exit 0
fi

# The four variable fonts that every page declares (latin subset), with their licences.
copy_fonts() {
  local fonts=$1 inter=node_modules/@fontsource-variable/inter mono=node_modules/@fontsource-variable/roboto-mono
  mkdir -p "$fonts" &&
    cp "$inter/files/inter-latin-wght-normal.woff2" "$fonts/Inter.woff2" &&
    cp "$inter/files/inter-latin-wght-italic.woff2" "$fonts/InterItalic.woff2" &&
    cp "$mono/files/roboto-mono-latin-wght-normal.woff2" "$fonts/RobotoMono.woff2" &&
    cp "$mono/files/roboto-mono-latin-wght-italic.woff2" "$fonts/RobotoMonoItalic.woff2" &&
    cp "$inter/LICENSE" "$fonts/Inter-LICENSE.txt" &&
    cp "$mono/LICENSE" "$fonts/RobotoMono-LICENSE.txt"
}

echo "web: exporting dist/web (log: $log)"
out=$(mktemp -d dist/.web-build.XXXXXX)
trap 'rm -rf "$out"' EXIT
rm -f "$stamp"
# `set -e` does not reach inside a list that is tested with ||, so every step is chained: a failed export must
# never be swapped in as the new tree.
{
  EXPO_OFFLINE=1 CI=1 EXPO_NO_TELEMETRY=1 npx expo export --platform web --output-dir "$out" &&
    test -f "$out/index.html" &&
    node scripts/build-push-worker.mjs "$out" &&
    copy_fonts "$out/assets/assets/fonts"
} >"$log" 2>&1 || {
  status=$?
  echo "web: the export failed (exit $status); last lines of $log:" >&2
  tail -n 30 "$log" >&2
  exit "$status"
}

chmod 755 "$out"
if [ -d dist/web ] && diff -r -q dist/web "$out" >/dev/null 2>&1; then
  echo "web: dist/web unchanged"
else
  old=$(mktemp -d dist/.web-old.XXXXXX)
  if [ -d dist/web ]; then mv dist/web "$old/web"; fi
  mv "$out" dist/web
  rm -rf "$old"
  echo "web: dist/web updated"
fi
echo "$hash" >"$stamp"
