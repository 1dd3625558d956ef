#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, then lists what was skipped. Extra
# arguments go to ctest; extra CMake options may come in VORLYN_CMAKE_OPTIONS (CI turns warnings
# into errors that way).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
# shellcheck disable=SC2086  # the options are meant to split into words
./scripts/build.sh build ${VORLYN_CMAKE_OPTIONS:-}
status=0
(cd build && ctest --output-on-failure -j "$(nproc)" "$@") || status=$?
./scripts/skips.sh build
exit "$status"
