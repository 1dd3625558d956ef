#!/usr/bin/env bash
# Installs what is missing, builds and starts Vorlyn 2.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); Vorlyn 2 needs a desktop session." >&2
  exit 1
fi
exec ./build/vorlyn2
