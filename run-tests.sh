#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests of each module and the
# whole-program cases, with warnings treated as errors.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}
cmake -S . -B build/test -DZENTROVA_WERROR=ON >/dev/null
cmake --build build/test -j"$jobs"
ctest --test-dir build/test --output-on-failure -j"$jobs"
