#!/usr/bin/env bash
# The large-model chain on a synthetic terrain: gridprep --large turns an all-valid
# N x N terrain of 2 m cells (N = 2500 by default) into the grid file, then sheetflow
# --large rains on it for 100 steps. Prints each program's wall time, peak resident memory
# (GNU time, Debian package "time") and the simulator's bytes per cell.
#
#   bash bench/large_chain.sh BUILD_DIR [N] [WORK_DIR]
#
# BUILD_DIR holds gridprep/gridprep and sheetflow/sheetflow; WORK_DIR (default a new
# temporary folder, removed at the end) receives every input and output.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: large_chain.sh BUILD_DIR [N] [WORK_DIR]}" && pwd)
n=${2:-2500}
work=${3:-}
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
cd "$work"

# The terrain, gridprep's inputs and a sheetflow run of 100 steps on its grid file.
python3 "$here/large_case.py" "$work" "$n" "$n" 100

# Runs a program under GNU time with its console in NAME.console; prints its wall time
# and peak resident memory.
measure() {
  local name=$1
  shift
  /usr/bin/time -v -o "$name.time" "$@" > "$name.console"
  echo "$name: wall $(wall_time "$name"), peak RSS $(($(peak_rss_kib "$name") / 1024)) MiB"
}
wall_time() { sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1.time"; }
peak_rss_kib() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1.time"; }

echo "terrain $n x $n cells in $work"
echo "2.00" | measure gridprep env GRIDPREP_LARGE=1 "$build/gridprep/gridprep"
measure sheetflow env SHEETFLOW_LARGE=1 SHEETFLOW_THREADS="${SHEETFLOW_THREADS:-2}" \
  "$build/sheetflow/sheetflow"
grep 'N55=' sheetflow.console || true
echo "sheetflow: $(($(peak_rss_kib sheetflow) * 1024 / (n * n))) bytes per cell at peak"
