#!/usr/bin/env python3
"""Compares two output folders of one ensemble (run with --local and under Slurm): every
file a scenario's run wrote and every collected file must be byte-identical. Links to the
base case, the standard error of the runs, the checkpoints (a scenario cut by its time limit
leaves them) and the Slurm task logs are not results; in run-summary.json only the wall time,
the speed and the start time may differ.

    compare_outputs.py LOCAL_OUT SLURM_OUT"""
import json
import os
import sys

SKIPPED = {'sheetflow.err'}
TIMING_KEYS = {'wall_time_s', 'cell_steps_per_second', 'started_at'}


def result_files(out):
    files = set()
    for folder in ('scenarios', 'collect'):
        top = os.path.join(out, folder)
        for dirpath, dirs, names in os.walk(top):
            dirs[:] = [d for d in dirs if d != 'checkpoint']
            for name in names:
                path = os.path.join(dirpath, name)
                if os.path.islink(path) or name in SKIPPED:
                    continue
                files.add(os.path.relpath(path, out))
    return files


def same_summary(a, b):
    with open(a) as fa, open(b) as fb:
        sa, sb = json.load(fa), json.load(fb)
    for key in TIMING_KEYS:
        sa.pop(key, None)
        sb.pop(key, None)
    return sa == sb


def main():
    local, slurm = sys.argv[1], sys.argv[2]
    files_local, files_slurm = result_files(local), result_files(slurm)
    faults = []
    for name in sorted(files_local ^ files_slurm):
        faults.append(f'only in {"local" if name in files_local else "slurm"}: {name}')
    for name in sorted(files_local & files_slurm):
        a, b = os.path.join(local, name), os.path.join(slurm, name)
        if name.endswith('run-summary.json'):
            same = same_summary(a, b)
        else:
            with open(a, 'rb') as fa, open(b, 'rb') as fb:
                same = fa.read() == fb.read()
        if not same:
            faults.append(f'differs: {name}')
    for fault in faults:
        print(f'compare: {fault}', file=sys.stderr)
    scenarios = len(os.listdir(os.path.join(local, 'scenarios')))
    if not files_local or scenarios < 6:
        print(f'compare: only {scenarios} scenarios to compare', file=sys.stderr)
        return 1
    print(f'compare: {len(files_local)} files of {scenarios} scenarios and the collected maps '
          f'are identical' if not faults else f'compare: {len(faults)} differences')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
