#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs each for
# SECONDS seconds on one core, starting from seed corpora made from the acceptance inputs.
# Prints one line per target (executions, coverage, findings); exits non-zero on any finding.
#   fuzz/run.sh SECONDS [TARGET ...]
# FUZZ_MAX_RUNS=N also ends each target after N executions, whichever limit comes first.
# FUZZ_CMAKE_ARGS: more arguments for configuring the build (CI gives -DFLOOD_WERROR=ON).
# FUZZ_JOBS=N runs N targets at a time (default 1), each still on one core for SECONDS: on a
# machine with N free cores the whole run takes 1/N of the time, with the same fuzzing per
# target. The lines are printed in target order once all have ended.
# The inputs of earlier findings (fuzz/regressions/<target>/) are run first, as tests.
set -uo pipefail
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET ...]}
shift
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
work="${FUZZ_WORK_DIR:-$build/work}"

mkdir -p "$build" "$work"
# Warnings stay warnings unless FUZZ_CMAKE_ARGS says otherwise, also in a build folder that an
# earlier call configured with them as errors.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DFLOOD_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFLOOD_WERROR=OFF ${FUZZ_CMAKE_ARGS:-} \
  >"$build/fuzz-configure.log" 2>&1 || { cat "$build/fuzz-configure.log"; exit 2; }
targets=("$@")
if ((${#targets[@]} == 0)); then
  mapfile -t targets < <(sed -n 's/^flood_add_fuzz_target(\([a-z_]*\) .*/\1/p; s/^add_executable(\(fuzz_[a-z_]*\) .*/\1/p' \
    "$root/fuzz/CMakeLists.txt")
fi
cmake --build "$build" -j2 --target "${targets[@]}" >"$build/fuzz-build.log" 2>&1 ||
  { tail -40 "$build/fuzz-build.log"; exit 2; }
python3 "$root/fuzz/make_seeds.py" "$root/tests/acceptance" "$work/seeds" "${targets[@]}"

# One target: its regression inputs, then SECONDS of fuzzing. Its lines go to
# $work/<target>.summary and its status (0 or 1) to $work/<target>.status.
fuzz_target() {
  local target=$1 status=0
  local exe="$build/fuzz/$target"
  local corpus="$work/corpus/$target"
  local findings="$work/findings/$target"
  local summary="$work/$target.summary"
  : >"$summary"
  mkdir -p "$corpus" "$findings"
  local dict_file="$root/fuzz/dictionaries/$target.dict"
  [ -f "$dict_file" ] || dict_file="$root/fuzz/dictionaries/records.dict"
  local regressions="$root/fuzz/regressions/$target"
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    if ! "$exe" -rss_limit_mb=2048 "$regressions"/* >"$work/$target.regressions.log" 2>&1; then
      echo "$target: regression input fails again (see $work/$target.regressions.log)" >>"$summary"
      status=1
    fi
  fi
  local log="$work/$target.log"
  "$exe" -dict="$dict_file" -max_total_time="$seconds" -runs="${FUZZ_MAX_RUNS:--1}" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "$work/seeds/$target" >"$log" 2>&1
  local rc=$?
  local execs cov found
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  found=$(find "$findings" -type f | wc -l)
  echo "$target: executions ${execs:-?}, coverage ${cov:-?} edges, findings $found" >>"$summary"
  if ((rc != 0 || found != 0)); then
    status=1
    grep -m3 -E 'ERROR|SUMMARY|runtime error' "$log" | sed 's/^/  /' >>"$summary"
  fi
  echo "$status" >"$work/$target.status"
}

jobs_at_once=${FUZZ_JOBS:-1}
[[ $jobs_at_once =~ ^[1-9][0-9]*$ ]] || jobs_at_once=1
running=0
for target in "${targets[@]}"; do
  rm -f "$work/$target.status"
  if ((running >= jobs_at_once)); then
    wait -n
    running=$((running - 1))
  fi
  fuzz_target "$target" &
  running=$((running + 1))
done
wait

status=0
for target in "${targets[@]}"; do
  cat "$work/$target.summary"
  [ "$(cat "$work/$target.status" 2>/dev/null)" = 0 ] || status=1
done
exit $status
