#!/usr/bin/env python3
"""Runs the valley example end to end (gridprep -> dikeprep -> sheetflow) with the built
programs and compares every file it writes, and the three consoles, with the reference
outputs in tests/example/valley/. The references change only on purpose:

    UPDATE_GOLDEN=1 python3 tests/example/run_valley.py BUILD_DIR

rewrites them; review the diff before committing."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
EXAMPLE = os.path.join(ROOT, 'examples', 'valley')
GOLDEN = os.path.join(HERE, 'valley')
STEPS = [('gridprep', 'gridprep.reply'), ('dikeprep', None), ('sheetflow', None)]


def find_exe(build, name):
    for dirpath, _, files in os.walk(build):
        if name in files and os.access(os.path.join(dirpath, name), os.X_OK):
            return os.path.join(dirpath, name)
    sys.exit(f'no {name} executable under {build}')


def main():
    build = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        run = os.path.join(tmp, 'valley')
        shutil.copytree(EXAMPLE, run)
        inputs = set(os.listdir(run))
        for program, reply in STEPS:
            stdin = open(os.path.join(run, reply), 'rb').read() if reply else b''
            p = subprocess.run([find_exe(build, program)], cwd=run, input=stdin,
                               capture_output=True, timeout=600)
            if p.returncode != 0:
                sys.exit(f'{program} failed with status {p.returncode}: {p.stderr.decode()}')
            with open(os.path.join(run, f'console-{program}.txt'), 'wb') as f:
                f.write(p.stdout)
        # The run summary holds the wall time: checked for its status, not byte for byte. The
        # lock file is the run's own record, not an output.
        outputs = sorted(set(os.listdir(run)) - inputs - {'run-summary.json', 'sheetflow.lock'})
        with open(os.path.join(run, 'run-summary.json'), encoding='utf-8') as f:
            status = json.load(f)['status']
        if status != 'finished':
            sys.exit(f'run-summary.json gives status {status!r}, expected \'finished\'')
        if os.environ.get('UPDATE_GOLDEN'):
            shutil.rmtree(GOLDEN, ignore_errors=True)
            os.makedirs(GOLDEN)
            for name in outputs:
                shutil.copy(os.path.join(run, name), GOLDEN)
            print(f'wrote {len(outputs)} reference files to {GOLDEN}')
            return
        expected = sorted(os.listdir(GOLDEN))
        problems = []
        if outputs != expected:
            problems.append(f'files written {outputs}, expected {expected}')
        for name in expected:
            got = os.path.join(run, name)
            if os.path.exists(got) and open(got, 'rb').read() != open(os.path.join(GOLDEN, name), 'rb').read():
                problems.append(f'{name} differs from the reference')
        if problems:
            sys.exit('\n'.join(problems))
        print(f'valley example: {len(expected)} outputs match the references')


if __name__ == '__main__':
    main()
