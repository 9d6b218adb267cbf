#!/usr/bin/env bash
# Plans, runs (on this machine) and collects the valley example ensemble into out/ensemble:
# three rain factors x two dike breaches. The base case is the valley example after
# gridprep and dikeprep, prepared in out/ensemble/base.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_EXTRA_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)" --target gridprep dikeprep sheetflow floodens
build=$(cd "$build" && pwd)

rm -rf out/ensemble
mkdir -p out/ensemble
cp -r examples/valley out/ensemble/base
(cd out/ensemble/base && "$build/gridprep/gridprep" < gridprep.reply >/dev/null && "$build/dikeprep/dikeprep")

ensemble=examples/valley-ensemble/ensemble.txt
"$build/ensemble/floodens" plan "$ensemble"
"$build/ensemble/floodens" run "$ensemble" --local "${FLOODENS_LOCAL:-$(nproc)}"
"$build/ensemble/floodens" collect "$ensemble"
echo "Ensemble finished: out/ensemble/collect holds scenarios.csv and the peak-depth maps."
