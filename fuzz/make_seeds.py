#!/usr/bin/env python3
"""Seed corpora for the fuzz targets from the acceptance inputs.

  make_seeds.py ACCEPTANCE_DIR OUT_DIR TARGET ...

Each case's name chain is followed to find the file that plays the target's role (the grid
file, the DTM, a break file, ...); every such file becomes one seed in OUT_DIR/TARGET/."""
import os
import shutil
import sys


def names(path, first=0, count=None):
    try:
        with open(path, 'rb') as f:
            lines = f.read().decode('latin-1').splitlines()
    except OSError:
        return []
    picked = lines[first:] if count is None else lines[first:first + count]
    return [ln[:20].strip() for ln in picked if ln[:20].strip()]


def sheetflow_files(d):
    chain = names(os.path.join(d, '2-d.dat'), 0, 1)
    if not chain:
        return {}
    listed = names(os.path.join(d, chain[0]), 0, 5)
    roles = dict(zip(['fuzz_run_control', 'fuzz_grid_file', 'fuzz_inner_boundary',
                      'fuzz_dike_list', 'fuzz_rain_file'], [[n] for n in listed]))
    roles['fuzz_station_file'] = roles.get('fuzz_rain_file', [])
    roles['fuzz_file_list'] = [chain[0]]
    if len(listed) > 3:
        roles['fuzz_break_file'] = [n for n in names(os.path.join(d, listed[3]), 5)]
    rasters = []
    for lst in ('grdcont.dat', 'grdriver.dat'):
        rasters += [n for n in names(os.path.join(d, lst)) if n.lower().endswith('.asc')]
    roles['fuzz_control_raster'] = rasters
    return roles


def gridprep_files(d):
    listed = names(os.path.join(d, 'gridprep.dat'), 0, 9)
    if len(listed) < 5:
        return {}
    areas = [n for n in names(os.path.join(d, listed[4])) if n.lower().endswith('.asc')]
    return {'fuzz_gridprep_dtm': [listed[0]], 'fuzz_gridprep_parameters': [listed[4]],
            'fuzz_gridprep_area': areas}


def dikeprep_files(d):
    control = names(os.path.join(d, 'dikeprep.txt'), 0, 1)
    if not control:
        return {}
    listed = names(os.path.join(d, control[0]), 1, 2)
    roles = {'fuzz_dikeprep_control': control}
    if len(listed) == 2:
        roles['fuzz_dikeprep_list'] = [listed[0]]
        roles['fuzz_dikeprep_table'] = [listed[1]]
    return roles


# Targets seeded from their own folder of case files: the file each one fuzzes.
OWN_CASE_SEEDS = {'fuzz_kriging_cache': 'alabatemp'}


def main():
    acceptance, out, targets = sys.argv[1], sys.argv[2], sys.argv[3:]
    for t in targets:
        os.makedirs(os.path.join(out, t), exist_ok=True)
    for case in sorted(os.listdir(acceptance)):
        d = os.path.join(acceptance, case, 'input')
        if not os.path.isdir(d):
            continue
        roles = {}
        for finder in (sheetflow_files, gridprep_files, dikeprep_files):
            roles.update(finder(d))
        roles['fuzz_records'] = [n for n in os.listdir(d) if os.path.getsize(os.path.join(d, n)) < 20000]
        for target, files in roles.items():
            if target not in targets:
                continue
            for n in files:
                src = os.path.join(d, n)
                if os.path.isfile(src):
                    shutil.copyfile(src, os.path.join(out, target, case + '-' + n.replace('/', '_')))
    own_cases = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'cases')
    for target, name in OWN_CASE_SEEDS.items():
        src = os.path.join(own_cases, target, name)
        if target in targets and os.path.isfile(src):
            shutil.copyfile(src, os.path.join(out, target, 'own-' + name))


if __name__ == '__main__':
    main()
