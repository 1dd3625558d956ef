#!/usr/bin/env bash
# Builds the artwork generator and redraws every picture under resources/.
# Run by hand after changing tools/artwork/artwork.cpp, then commit the PNGs.
#   tools/artwork/make-artwork.sh [build-folder]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build-artwork}"
mkdir -p "$build"

# shellcheck disable=SC2046
g++ -std=c++20 -O1 -fPIC -Wall -Wextra \
    "$here/artwork.cpp" -o "$build/artwork" \
    $(pkg-config --cflags --libs Qt6Gui)

# Offscreen platform: fonts render without a display.
QT_QPA_PLATFORM=offscreen "$build/artwork" "$root/resources" "$build/preview"
echo "artwork: done; previews in $build/preview"
