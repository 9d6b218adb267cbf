#!/usr/bin/env python3
"""Runs a two-scenario ensemble of the valley example through floodens (plan, run --local 2,
collect) and checks it against runs made by hand:

- each scenario's output files are byte-identical to the simulator run alone in a copy of
  the case made by hand (the run-control record edited as text, the break file copied); the
  wet scenario is given as rain_multiplier 2.25, which must run as rain_factor 1.50 does;
- a second `floodens run` finds nothing to run and leaves every output untouched;
- the collected maximum map opens in GDAL and is the cell-wise maximum of the two
  peak-depth rasters, and scenarios.csv lists both scenarios as finished;
- the same ensemble stopped with SIGTERM once a checkpoint exists is reported resumable by
  `floodens status`, and a second `floodens run` finishes it with every output, standard
  output included, byte-identical to the run that never stopped.

    run_ensemble.py BUILD_DIR"""
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
EXAMPLE = os.path.join(ROOT, 'examples', 'valley')
WIDE_BREAK = os.path.join(ROOT, 'examples', 'valley-ensemble', 'break_wide.dat')
RECORDS = {'floodens.status', 'sheetflow.out', 'sheetflow.err', 'run-summary.json'}


def find_exe(build, name):
    for dirpath, _, files in os.walk(build):
        if name in files and os.access(os.path.join(dirpath, name), os.X_OK):
            return os.path.join(dirpath, name)
    sys.exit(f'no {name} executable under {build}')


def run(argv, cwd, stdin=b''):
    p = subprocess.run(argv, cwd=cwd, input=stdin, capture_output=True, timeout=600,
                       env=dict(os.environ, SHEETFLOW_THREADS='1'))
    if p.returncode != 0:
        sys.exit(f'{argv} failed with status {p.returncode}: {p.stderr.decode()}')
    return p


def results(folder):
    """Every file the run wrote in `folder`: no links, no folders (checkpoints), none of
    floodens' own records."""
    return {name for name in os.listdir(folder)
            if not os.path.islink(os.path.join(folder, name)) and name not in RECORDS
            and os.path.isfile(os.path.join(folder, name))}


def read_bytes(path):
    with open(path, 'rb') as f:
        return f.read()


def peak_raster(path):
    lines = read_bytes(path).decode().splitlines()
    values = []
    for line in lines[6:]:
        values += [float(line[i:i + 7]) for i in range(0, len(line), 7)]
    return values


def gdal_values(path):
    """The cell values of a map as GDAL reads them, row by row from the north."""
    p = subprocess.run(['gdal_translate', '-q', '-of', 'XYZ', path, '/vsistdout/'],
                       capture_output=True, timeout=60)
    if p.returncode != 0:
        sys.exit(f'GDAL cannot read {path}: {p.stderr.decode()}')
    return [float(line.split()[2]) for line in p.stdout.decode().splitlines() if line.strip()]


def stop_and_resume(floodens, sheetflow, ensemble, tmp, whole):
    """Stops a second copy of the ensemble with SIGTERM once a checkpoint exists, goes on
    with a second run, and compares it with the run that never stopped."""
    faults = []
    out = os.path.join(tmp, 'stopped')
    run([floodens, 'plan', ensemble, '--out', out], tmp)
    command = [floodens, 'run', ensemble, '--out', out, '--local', '2', '--sheetflow', sheetflow]
    first = subprocess.Popen(command + ['--checkpoint-every', '1s'], cwd=tmp,
                             stderr=subprocess.PIPE, env=dict(os.environ, SHEETFLOW_THREADS='1'))
    deadline = time.monotonic() + 120
    while not glob.glob(os.path.join(out, 'scenarios', '*', 'checkpoint', 'step-*.ckpt')):
        if first.poll() is not None or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    first.send_signal(signal.SIGTERM)
    _, err = first.communicate(timeout=120)
    if first.returncode != 128 + signal.SIGTERM:
        faults.append(f'floodens stopped with status {first.returncode}: {err.decode()}')
    status = subprocess.run([floodens, 'status', ensemble, '--out', out], cwd=tmp,
                            capture_output=True, timeout=60)
    if b'resumable from simulated time' not in status.stdout:
        faults.append(f'no scenario resumable after the stop: {status.stdout.decode()}')
    run(command, tmp)
    for name in ('base', 'wet_wide'):
        got = results(os.path.join(out, 'scenarios', name)) | {'sheetflow.out'}
        for result in sorted(got):
            a = os.path.join(whole, name, result)
            b = os.path.join(out, 'scenarios', name, result)
            if not os.path.exists(a) or read_bytes(a) != read_bytes(b):
                faults.append(f'{name}: {result} of the stopped and continued run differs')
    return faults


def main():
    build = os.path.abspath(sys.argv[1])
    sheetflow = find_exe(build, 'sheetflow')
    floodens = find_exe(build, 'floodens')
    # floodens asks for the maxima rasters when the simulator has them; so do the runs by hand
    helptext = subprocess.run([sheetflow, '--help'], capture_output=True, timeout=60).stdout
    maxima = ['--maxima'] if b'--maxima' in helptext else []
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        base = os.path.join(tmp, 'base')
        shutil.copytree(EXAMPLE, base)
        run([find_exe(build, 'gridprep')], base, read_bytes(os.path.join(base, 'gridprep.reply')))
        run([find_exe(build, 'dikeprep')], base)
        base_inputs = set(os.listdir(base))

        # the same two scenarios made by hand
        alone = {}
        for name, rain, wide in (('base', None, False), ('wet_wide', '1.50', True)):
            case = os.path.join(tmp, 'alone', name)
            shutil.copytree(base, case)
            if rain:
                control = read_bytes(os.path.join(case, 'control.dat')).decode()
                assert 'R4  1.00  1.0000' in control
                with open(os.path.join(case, 'control.dat'), 'w', newline='') as f:
                    f.write(control.replace('R4  1.00  1.0000', f'R4  {rain}  1.0000'))
            if wide:
                shutil.copy(WIDE_BREAK, os.path.join(case, 'break1.dat'))
            run([sheetflow] + maxima, case)
            alone[name] = case

        with open(os.path.join(tmp, 'scenarios.csv'), 'w') as f:
            f.write('name,rain_multiplier,file:break1.dat\nbase,,\n'
                    f'wet_wide,2.25,{WIDE_BREAK}\n')
        ensemble = os.path.join(tmp, 'ensemble.txt')
        with open(ensemble, 'w') as f:
            f.write('base = base\ntable = scenarios.csv\nout = out\n')
        run([floodens, 'plan', ensemble], tmp)
        run([floodens, 'run', ensemble, '--local', '2', '--sheetflow', sheetflow], tmp)

        out = os.path.join(tmp, 'out', 'scenarios')
        for name, case in alone.items():
            # the run's outputs, and the inputs floodens wrote (run-control file, break file)
            got = results(os.path.join(out, name))
            missing = {n for n in os.listdir(case) if os.path.isfile(os.path.join(case, n))} - base_inputs - got - RECORDS
            if missing:
                faults.append(f'{name}: files missing: {sorted(missing)}')
            for result in sorted(got):
                if name == 'wet_wide' and result == 'control.dat':
                    # the factor written with every decimal its columns hold
                    if 'R41.5000  1.0000' not in read_bytes(os.path.join(out, name, result)).decode():
                        faults.append(f'{name}: control.dat does not hold rain_factor 1.5000')
                    continue
                if read_bytes(os.path.join(out, name, result)) != read_bytes(os.path.join(case, result)):
                    faults.append(f'{name}: {result} differs from the run alone')

        stamps = {os.path.join(dp, n): os.stat(os.path.join(dp, n)).st_mtime_ns
                  for dp, _, ns in os.walk(out) for n in ns}
        again = run([floodens, 'run', ensemble, '--sheetflow', sheetflow], tmp)
        if b'nothing to run' not in again.stderr:
            faults.append(f'second run did not find every scenario finished: {again.stderr.decode()}')
        for path, stamp in stamps.items():
            if os.stat(path).st_mtime_ns != stamp:
                faults.append(f'second run touched {path}')

        run([floodens, 'collect', ensemble], tmp)
        collect = os.path.join(tmp, 'out', 'collect')
        table = read_bytes(os.path.join(collect, 'scenarios.csv')).decode().splitlines()
        if len(table) != 3 or not all(',finished,0,,' in row for row in table[1:]):
            faults.append(f'scenarios.csv: {table}')
        peaks = [peak_raster(os.path.join(out, name, 'FOR080.DAT')) for name in alone]
        want = [max(a, b) for a, b in zip(*peaks)]
        for suffix in ('tif', 'asc'):
            got = gdal_values(os.path.join(collect, f'peak_depth_max.{suffix}'))
            if len(got) != len(want) or any(abs(g - w) > 1e-6 for g, w in zip(got, want)):
                faults.append(f'peak_depth_max.{suffix} is not the cell-wise maximum')
        if len(gdal_values(os.path.join(collect, 'share_above_0.5m.tif'))) != len(want):
            faults.append('share_above_0.5m.tif does not hold the grid')
        faults += stop_and_resume(floodens, sheetflow, ensemble, tmp, out)

    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        return 1
    print('ensemble: both scenarios identical to their runs alone; rerun skipped; maps checked; '
          'stopped and continued run identical')
    return 0


if __name__ == '__main__':
    sys.exit(main())
