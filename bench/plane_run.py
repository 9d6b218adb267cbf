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

import plane_case

STEPS = 600
CELL = 10.0

RAIN = ("plane case\ngenerated case\ntitle 3\n  count\nCN     1\n*** stations\n"
        "  number position value / series\nRS     1       2       2    0.00\n"
        "RV" + "%6.2f" % 50.0 + "%8.2f" % 50.0 * 9 + "\n" + "  %6.2f\n" % 50.0)


def write_case(folder, ncols, nrows, boundary_code=0, south_fall=0.0):
    """The case in `folder`; boundary_code opens outer sides as the run-control file names
    them, south_fall (metres a row) tilts the plane to the south as well."""
    control = plane_case.control_text("plane benchmark", "plane", end_time=9.99, intervals=10,
                                      boundary_code=boundary_code, rain_mode=1, coordinates=1)
    grid = plane_case.grid_file("plane", ncols, nrows, CELL,
                                lambda i, j: 50.0 - 0.1 * i - south_fall * j)
    empty = plane_case.empty_list("plane")
    plane_case.write_files(folder, {
        "2-d.dat": "files.lst\n", "control.dat": control, "grid.dat": grid,
        "inner.dat": empty + "*** segments\n  none\n", "dikes.dat": empty, "rain.dat": RAIN,
        "files.lst": "control.dat\ngrid.dat\ninner.dat\ndikes.dat\nrain.dat\n"})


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
