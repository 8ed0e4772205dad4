#!/usr/bin/env bash
# Runs the studio's browser tests with node's test runner: playwright-core
# comes from package-lock.json (npm ci) when it is not installed yet, and the
# browser is Debian's chromium. CONTORNEUM_EXECUTABLE names the built
# contorneum executable; arguments pass on to node --test (e.g. one file).
set -euo pipefail
cd "$(dirname "$0")"

fail() { echo "studio tests: $*" >&2; exit 1; }
[ -n "${CONTORNEUM_EXECUTABLE:-}" ] || fail "CONTORNEUM_EXECUTABLE must name the built contorneum executable"
command -v node >/dev/null || fail "node is not installed"
if [ -z "${CONTORNEUM_CHROMIUM:-}" ] && ! command -v chromium >/dev/null && ! command -v chromium-browser >/dev/null; then
  fail "chromium is not installed: scripts/install-dependencies installs it (or set CONTORNEUM_CHROMIUM)"
fi

if [ ! -f node_modules/playwright-core/package.json ] ||
   [ package-lock.json -nt node_modules/.package-lock.json ]; then
  command -v npm >/dev/null || fail "npm is not installed"
  npm ci --no-audit --no-fund --loglevel=error
fi

if [ $# -eq 0 ]; then set -- ./*.test.mjs; fi
exec node --test --test-concurrency=4 --test-timeout=120000 "$@"
