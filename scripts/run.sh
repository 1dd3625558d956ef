#!/usr/bin/env bash
# Installs what is missing, builds the program (only the program: no tests, no benchmarks) and
# starts Vorlyn 2.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); Vorlyn 2 needs a desktop session." >&2
  exit 1
fi
./scripts/deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target vorlyn2
exec ./build/vorlyn2
