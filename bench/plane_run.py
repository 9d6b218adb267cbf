#!/usr/bin/env python3
"""Whole-run benchmark of sheetflow: rain of 50 mm/h on a tilted plane.

  plane_run.py SHEETFLOW [--sizes 200,300,400] [--repeat 3] [--threads N] [--keep DIR]

For each size n it writes a complete case into a scratch folder: n x n cells of 10 m, every
cell valid, closed edges, ground falling 0.1 m per cell to the east, Manning n 0.03, one
rain gauge of 50 mm/h over the whole grid, 600 steps of 1 s (time unit minutes, steps 0 to
599), no snapshots, no output stations. It runs the program `--repeat` times and prints, per
size, the best wall time, cell-steps per second (cells x steps / wall time) and the peak
resident size. With a 3 x 3 run as the baseline it also prints the bytes per cell of the
largest size: (peak RSS of n x n - peak RSS of 3 x 3) / (n x n).

The peak resident size of each run is read from GNU time (`/usr/bin/time -v`, Debian's
package `time`), which starts the program in a fresh process of its own. Read through wait4
from this script instead, a child's peak starts from the size of the Python process it was
forked from, which hides the 3 x 3 run's own size and makes the figure per cell too small.
Every run takes --large (storage sized from the case's counts), which grids above about
500 x 500 need and which keeps the 3 x 3 baseline comparable with them.

SHEETFLOW_THREADS is passed through from the environment; --threads sets it."""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

STEPS = 600
CELL = 10.0
X0, Y0 = 250000.0, 2572000.0

CONTROL = """\
plane benchmark run control
plane
generated case
  interpolation_order snapshot_count station_output_count
R1     0       0       0       0
  time_step theta report_interval minimum_depth structure_weight flow_limit
R2 1.000   0.500 600.000   0.001   0.500   5.000
  cover_switch time_unit control_grid boundary_code
R3     0       2       0       0
  rain_factor dike_coef variogram loss_option wet_threshold
R4  1.00  1.0000  0.0000  0.0000  0.0100
  grid_variant rain_mode output_mode roughness kriging station_index coord source
R5     0       1       0       1       0       0       1       0
  default_xman NT start_time end_time slope_limit ground_level_limit
R60.0300      10    0.00    9.99    0.50 9999.00
  station_record_variant river_grid inner_boundary
R7     0       0       0
  pump_start_step pump_count solver_index_limit pump_discharge_factor
R8     0       0       1    1.00
  fc f0 k s factor
R9  0.00   0.000   0.0003600.000   0.000
*** R10
  snapshot times
SN
*** R11
  output stations: I J x y extra
ST
*** R15
  halving_time
HT 99.00
"""

EMPTY_LIST = "plane case\ngenerated case\ntitle 3\n  count\nCN     0\n"
RAIN = ("plane case\ngenerated case\ntitle 3\n  count\nCN     1\n*** stations\n"
        "  number position value / series\nRS     1       2       2    0.00\n"
        "RV" + "%6.2f" % 50.0 + "%8.2f" % 50.0 * 9 + "\n" + "  %6.2f\n" % 50.0)
STARS = "*" * 50


def ints(tag, values, per_record):
    """Integer list records: tag, I6 then I8, `per_record` values a record."""
    out = []
    for start in range(0, max(len(values), 1), per_record):
        chunk = values[start:start + per_record]
        head = tag if start == 0 else "  "
        out.append(head + "".join(("%6d" if k == 0 else "%8d") % v for k, v in enumerate(chunk)))
    return out


def grid_file(ncols, nrows, south_fall):
    cols = list(range(1, ncols + 1))
    rows = list(range(1, nrows + 1))
    out = ["file name:plane.2-d", "time(year):2000", "local:generated case",
           "   ncols   nrows", "NA%6d%8d" % (ncols, nrows),
           "cellsize,NODATA_value", "NB%6.1f%8d" % (CELL, -9999),
           "      NV      NU     NV1     NV2     NU1     NU2",
           "AD%6d%8d%8d%8d%8d%8d" % (ncols, nrows, 2, 2 * ncols, 3, 2 * nrows - 1),
           "    NDX1    NDY1", "JR%6d%8d" % (nrows, ncols),
           "       xllcorner       yllcorner", "NC%14.2f%16.2f" % (X0, Y0)]
    for tag, name, values in (("AO", "NDX(NDX1)", rows), ("AP", "NDY(NDY1)", cols),
                              ("AQ", "NVX(NV)", [2 * i for i in cols]),
                              ("AR", "NUY(NU)", [2 * j for j in rows])):
        out += [STARS, "***     for  " + name] + ints(tag, values, 10)
    for tag, name, pair, count in (("AS", "NDXX(I,1) NDXX(I,2)", (1, ncols), nrows),
                                   ("AT", "NDYY(I,1) NDYY(I,2)", (1, nrows), ncols),
                                   ("AU", "NVXX(I,1) NVXX(I,2), I=1,NV", (3, 2 * nrows - 1), ncols),
                                   ("AV", "NUYY(I,1) NUYY(I,2), I=1,NU", (3, 2 * ncols - 1), nrows)):
        out += [STARS, "***     for  " + name]
        out += [(tag if k == 0 else "  ") + "%6d%8d" % pair for k in range(count)]
    out += [" input x , y , z data", "-" * 40]
    out += ["ND" + "".join("%8.0f" % (X0 + (i - 0.5) * CELL) for i in cols) for _ in rows]
    out += ["NE" + "".join("%8.0f" % (Y0 + (j - 0.5) * CELL) for _ in cols) for j in rows]
    out += ["NF" + "".join("%8.1f" % (50.0 - 0.1 * i - south_fall * j) for i in cols)
            for j in rows]
    out += ["***     for  xman(i,j),i=1,ncols", STARS]
    out += ["NM" + "%8.4f" % 0.03 * ncols] * nrows
    out += ["***     for  cover(i,j),i=1,ncols", STARS]
    out += ["NC" + "%8.2f" % 0.0 * ncols] * nrows
    return "\n".join(out) + "\n"


def write_case(folder, ncols, nrows, boundary_code=0, south_fall=0.0):
    """The case in `folder`; boundary_code opens outer sides as the run-control file names
    them, south_fall (metres a row) tilts the plane to the south as well."""
    control = CONTROL.replace("R3     0       2       0       0",
                              "R3     0       2       0%8d" % boundary_code)
    files = {"2-d.dat": "files.lst\n", "control.dat": control,
             "grid.dat": grid_file(ncols, nrows, south_fall),
             "inner.dat": EMPTY_LIST + "*** segments\n  none\n", "dikes.dat": EMPTY_LIST,
             "rain.dat": RAIN,
             "files.lst": "control.dat\ngrid.dat\ninner.dat\ndikes.dat\nrain.dat\n"}
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)


GNU_TIME = "/usr/bin/time"


def run_once(exe, folder):
    """Wall seconds and peak resident kilobytes of one run, which must reach its end."""
    start = time.perf_counter()
    proc = subprocess.run([GNU_TIME, "-v", exe, "--large"], cwd=folder, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    err = proc.stderr.decode(errors="replace")
    if proc.returncode != 0:
        sys.exit("sheetflow failed in %s with exit status %d:\n%s" % (folder, proc.returncode, err))
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", err)
    if not peak:
        sys.exit("no peak resident size in the output of %s -v:\n%s" % (GNU_TIME, err))
    with open(os.path.join(folder, "run-summary.json")) as f:
        status = json.load(f).get("status")
    if status != "finished":
        sys.exit("sheetflow in %s did not reach its end: status %r" % (folder, status))
    return wall, int(peak.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sheetflow")
    parser.add_argument("--sizes", default="200,300,400")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--threads", type=int)
    parser.add_argument("--keep", help="write the cases here and keep them")
    args = parser.parse_args()
    if not os.access(GNU_TIME, os.X_OK):
        sys.exit("%s is missing: install Debian's package time" % GNU_TIME)
    if args.threads is not None:
        os.environ["SHEETFLOW_THREADS"] = str(args.threads)
    exe = os.path.abspath(args.sheetflow)
    root = args.keep or tempfile.mkdtemp(prefix="plane_run_")
    sizes = [int(s) for s in args.sizes.split(",")]
    peak = {}
    try:
        for n in [3] + sizes:
            folder = os.path.join(root, "plane%d" % n)
            os.makedirs(folder, exist_ok=True)
            write_case(folder, n, n)
            runs = [run_once(exe, folder) for _ in range(1 if n == 3 else args.repeat)]
            wall = min(w for w, _ in runs)
            peak[n] = max(r for _, r in runs)
            if n == 3:
                continue
            rate = n * n * STEPS / wall
            print("%4d x %-4d best of %d: %7.3f s  %.3e cell-steps/s  peak RSS %8d kB"
                  % (n, n, len(runs), wall, rate, peak[n]))
        big = max(sizes)
        print("bytes per cell (%d x %d minus 3 x 3): %.0f"
              % (big, big, (peak[big] - peak[3]) * 1024.0 / (big * big)))
    finally:
        if not args.keep:
            shutil.rmtree(root)


if __name__ == "__main__":
    main()
