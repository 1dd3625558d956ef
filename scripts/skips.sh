#!/usr/bin/env bash
# Lists the tests that the last ctest run in the given build folder skipped, each with its reason.
# A program whose tests all skipped shows as "Skipped" in ctest's summary; this also names the
# skips inside programs that passed.
set -euo pipefail
log="${1:-build}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
skips=$(grep -h '^skipped: ' "$log" | sed 's/^skipped: /  /' | sort -u || true)
if [ -n "$skips" ]; then
  echo "Skipped here (not run on this machine, so not checked):"
  echo "$skips"
fi
