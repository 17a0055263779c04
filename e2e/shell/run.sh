#!/usr/bin/env bash
# Shell tests with the real web build embedded; builds nothing. CORVESSA_SHELL picks another program.
set -uo pipefail
cd "$(dirname "$0")/../.."
exec dbus-run-session -- npx tsx e2e/shell/run.ts "$@"
