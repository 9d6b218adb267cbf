#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: unit tests, the golden
# end-to-end cases and the acceptance cases (all through ctest).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_EXTRA_ARGS:-}
cmake --build "$build" -j"$(nproc)"
# CTEST_ARGS: more ctest arguments, e.g. a label to leave out (-LE report).
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" ${CTEST_ARGS:-}
