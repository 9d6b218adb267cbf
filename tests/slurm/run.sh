#!/usr/bin/env bash
# Starts a one-node Slurm cluster on this machine, runs the valley example ensemble under it
# and with --local, compares every output, and stops the cluster. Exit 0 only when every
# output is identical. The ensemble has one scenario more than the example: a short time step
# makes it run longer than its one-minute time limit, so under Slurm it is told to stop before
# the limit, saves its state, is queued again and finishes in pieces; it must still match. Needs root and the packages of scripts/install-deps.sh (slurm-wlm,
# munge); installs nothing itself.
#
# The cluster lives under a scratch folder: its own munge key and socket, its own slurm.conf
# (one node named after `hostname -s` with this machine's CPUs, processes tracked through
# /proc, no task plugin, root as the Slurm user) and non-default ports, so that it cannot
# meet a cluster that the machine may already run. KEEP_SCRATCH=1 keeps the folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${BUILD_DIR:-$root/build}" && pwd)
floodens=$build/ensemble/floodens
for program in "$floodens" "$build/sheetflow/sheetflow" "$build/gridprep/gridprep" "$build/dikeprep/dikeprep"; do
  [ -x "$program" ] || { echo "slurm test: $program is not built" >&2; exit 2; }
done
[ "$(id -u)" = 0 ] || { echo "slurm test: must run as root (it starts munged, slurmctld, slurmd)" >&2; exit 2; }
for command in munged mungekey slurmctld slurmd sbatch sinfo; do
  command -v "$command" >/dev/null || { echo "slurm test: $command missing: run scripts/install-deps.sh" >&2; exit 2; }
done

scratch=$(mktemp -d /tmp/floodens-slurm.XXXXXX)
chmod 755 "$scratch"
host=$(hostname -s)
cpus=$(nproc)
export SLURM_CONF=$scratch/slurm.conf

watcher=
stop_cluster() {
  if [ -n "$watcher" ]; then kill "$watcher" 2>/dev/null || true; fi
  for pid_file in "$scratch/slurmd.pid" "$scratch/slurmctld.pid" "$scratch/munge/munged.pid"; do
    if [ -s "$pid_file" ]; then
      pid=$(cat "$pid_file")
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    fi
  done
  if [ "${KEEP_SCRATCH:-0}" != 1 ]; then rm -rf "$scratch"; else echo "slurm test: kept $scratch"; fi
}
trap stop_cluster EXIT

# munge: a fresh key, run as user munge with its socket in the scratch folder
mkdir -p "$scratch/munge"
mungekey --create --keyfile="$scratch/munge/munge.key"
chown -R munge:munge "$scratch/munge"
# the socket's folder must be reachable by the Slurm daemons and commands
chmod 711 "$scratch/munge"
chmod 600 "$scratch/munge/munge.key"
socket=$scratch/munge/munge.socket
runuser -u munge -- munged --key-file="$scratch/munge/munge.key" --socket="$socket" \
  --pid-file="$scratch/munge/munged.pid" --log-file="$scratch/munge/munged.log" \
  --seed-file="$scratch/munge/munged.seed"

mkdir -p "$scratch/state" "$scratch/spool"
cat > "$SLURM_CONF" <<CONF
ClusterName=floodens-test
SlurmctldHost=$host
SlurmctldPort=16817
SlurmdPort=16818
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
StateSaveLocation=$scratch/state
SlurmdSpoolDir=$scratch/spool
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd.pid
SlurmctldLogFile=$scratch/slurmctld.log
SlurmdLogFile=$scratch/slurmd.log
NodeName=$host CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
slurmctld -i -f "$SLURM_CONF"
slurmd -f "$SLURM_CONF"
for _ in $(seq 60); do
  state=$(sinfo -h -o %T 2>/dev/null || true)
  case "$state" in idle*|mixed*|allocated*) break ;; esac
  sleep 1
done
echo "slurm test: node $host is ${state:-not up}"
case "$state" in idle*|mixed*|allocated*) ;; *) cat "$scratch/slurmctld.log" "$scratch/slurmd.log" >&2; exit 1 ;; esac

# the base case: the valley example after gridprep and dikeprep
cp -r "$root/examples/valley" "$scratch/base"
(cd "$scratch/base" && "$build/gridprep/gridprep" < gridprep.reply >/dev/null && "$build/dikeprep/dikeprep")
# the example's scenarios, and one that runs for more than a minute on one core
cp "$root/examples/valley-ensemble/break_wide.dat" "$scratch/"
# (first, so that --local runs the others beside it)
grep -v '^#' "$root/examples/valley-ensemble/scenarios.csv" | sed -e '1s/$/, time_step/' \
  -e '2,$s/$/,/' -e "1a long_run,     1.00,            ,               ${LONG_TIME_STEP:-0.020}" \
  > "$scratch/scenarios.csv"
cat > "$scratch/ensemble.txt" <<ENS
base  = base
table = scenarios.csv
out   = local
ENS

"$floodens" plan "$scratch/ensemble.txt" --out "$scratch/local"
"$floodens" run "$scratch/ensemble.txt" --out "$scratch/local" --local 2
"$floodens" collect "$scratch/ensemble.txt" --out "$scratch/local"

"$floodens" plan "$scratch/ensemble.txt" --out "$scratch/slurm"
# one minute per task, the stop asked for 50 s before it: the long scenario needs several
# pieces, the others finish in their first
# Slurm holds a requeued task back for about two minutes; to keep the test short, a watcher
# lets every held task start as soon as it is pending again.
release_held_tasks() {
  while :; do
    for id in $(squeue -h -r -t PD -o '%i %r' 2>/dev/null | awk '$2 == "BeginTime" {print $1}'); do
      scontrol update JobId="$id" StartTime=now 2>/dev/null || true
    done
    sleep 2
  done
}
release_held_tasks &
watcher=$!
started=$(date +%s)
"$floodens" run "$scratch/ensemble.txt" --out "$scratch/slurm" --slurm --partition test --time 1 \
  --signal-before 50 --throttle "$cpus"
kill "$watcher"
echo "slurm test: the array took $(( $(date +%s) - started )) s"
"$floodens" collect "$scratch/ensemble.txt" --out "$scratch/slurm"

pieces=$(grep -c 'restarting from' "$scratch/slurm/scenarios/long_run/sheetflow.err" || true)
echo "slurm test: long_run was continued $pieces time(s) from a checkpoint"
if [ "$pieces" -lt 1 ]; then
  echo "slurm test: long_run finished in one piece: its time limit did not cut it" >&2
  cat "$scratch"/slurm/slurm/task-*.log >&2 || true
  exit 1
fi
python3 "$root/tests/slurm/compare_outputs.py" "$scratch/local" "$scratch/slurm"
