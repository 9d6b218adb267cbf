#!/usr/bin/env bash
# Installs what is needed, builds the programs and runs the bundled example end to end
# in out/valley: gridprep -> dikeprep -> sheetflow, then builds its report with floodreport.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target gridprep dikeprep sheetflow floodreport
rm -rf out/valley && mkdir -p out && cp -r examples/valley out/valley
cd out/valley
../../build/gridprep/gridprep < gridprep.reply
../../build/dikeprep/dikeprep
../../build/sheetflow/sheetflow
echo
echo "Example finished. Results are in out/valley (examples/valley/README.md explains them):"
echo "FOR100.DAT (volume balance), midvalley.out and outlet.out (stations), FOR098/099.DAT (pump),"
echo "the snapshot rasters *_1h.asc and *_3h.asc, FOR080/085/090.DAT and 2dcheck.out;"
echo "run-summary.json holds the run's summary (span, speed, volumes, peak depth, warnings)."
echo
../../build/report/floodreport -q .
echo "Report (GeoTIFFs, maps, plots): $(pwd)/report/index.html"
