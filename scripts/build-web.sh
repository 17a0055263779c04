#!/usr/bin/env bash
# Static export of the web client into dist/web (the shell embeds this folder). The build is made beside it and
# swapped in at the end, so readers of dist/web never see a half-written tree.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p dist
out=$(mktemp -d dist/.web-build.XXXXXX)
trap 'rm -rf "$out"' EXIT
EXPO_OFFLINE=1 CI=1 EXPO_NO_TELEMETRY=1 npx expo export --platform web --output-dir "$out"
test -f "$out/index.html"

# The four variable fonts that every page declares (latin subset), with their licences.
fonts=$out/assets/assets/fonts
mkdir -p "$fonts"
inter=node_modules/@fontsource-variable/inter
mono=node_modules/@fontsource-variable/roboto-mono
cp "$inter/files/inter-latin-wght-normal.woff2" "$fonts/Inter.woff2"
cp "$inter/files/inter-latin-wght-italic.woff2" "$fonts/InterItalic.woff2"
cp "$mono/files/roboto-mono-latin-wght-normal.woff2" "$fonts/RobotoMono.woff2"
cp "$mono/files/roboto-mono-latin-wght-italic.woff2" "$fonts/RobotoMonoItalic.woff2"
cp "$inter/LICENSE" "$fonts/Inter-LICENSE.txt"
cp "$mono/LICENSE" "$fonts/RobotoMono-LICENSE.txt"

chmod 755 "$out"
old=$(mktemp -d dist/.web-old.XXXXXX)
if [ -d dist/web ]; then mv dist/web "$old/web"; fi
mv "$out" dist/web
rm -rf "$old"
