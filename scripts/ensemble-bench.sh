#!/usr/bin/env bash
# Times 100 scenarios of the valley example (rain factors 0.50 to 1.49) run one after the
# other (--local 1) and two at a time (--local 2), back to back, in out/ensemble-bench.
# Prints the wall times and the machine's load before each. ROUNDS=n repeats the pair;
# ORDER="2 1" times the parallel run first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${BUILD_DIR:-build}" && pwd)
cmake --build "$build" -j2 --target gridprep dikeprep sheetflow floodens >/dev/null
bench=out/ensemble-bench
rm -rf "$bench"
mkdir -p "$bench"
cp -r examples/valley "$bench/base"
(cd "$bench/base" && "$build/gridprep/gridprep" < gridprep.reply >/dev/null && "$build/dikeprep/dikeprep")
{
  echo "name,rain_factor"
  for i in $(seq 0 99); do printf 'rain%03d,%d.%02d\n' "$i" $(((50 + i) / 100)) $(((50 + i) % 100)); done
} > "$bench/scenarios.csv"
printf 'base = base\ntable = scenarios.csv\nout = out\n' > "$bench/ensemble.txt"

floodens=$build/ensemble/floodens
time_run() {
  "$floodens" plan "$bench/ensemble.txt" 2>/dev/null
  echo "load before --local $1: $(cut -d' ' -f1-3 /proc/loadavg)"
  local start end
  start=$(date +%s%N)
  "$floodens" run "$bench/ensemble.txt" --local "$1" 2>"$bench/run-local$1.log"
  end=$(date +%s%N)
  local ms=$(((end - start) / 1000000))
  printf -- '--local %s: %d.%03d s for 100 scenarios\n' "$1" $((ms / 1000)) $((ms % 1000))
}
for _ in $(seq "${ROUNDS:-1}"); do
  for parallel in ${ORDER:-1 2}; do time_run "$parallel"; done
done
