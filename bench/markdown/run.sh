#!/usr/bin/env bash
# The message view in headless Chromium: 1,000 varied messages (prose, code, tables, links, citations) through the
# whole pipeline into the page against marked alone on the same texts, a cached re-render, and pathological inputs
# (whitespace runs, nested tags, unclosed links, code spans and maths) at 16k, 32k and 64k characters.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec npx tsx bench/markdown/run.ts "$@"
