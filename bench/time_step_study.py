#!/usr/bin/env python3
"""Time step, theta and cell size against the odd-even pattern of the depths.

  time_step_study.py SHEETFLOW [--valley GRIDPREP DIKEPREP] [--keep DIR]

Runs two families of cases and prints, per run, the largest Courant number, the largest
odd-even share of the depths (both from run-summary.json's "time_step_check"), the peak depth,
the peak depths of five neighbouring cells along one row (--maxima), and the balance residual:

- "inflow": 50 m3/s entering at the centre cell of a dry, flat, closed plane of 600 m x 600 m
  (a no-data margin on the north and east edges), Manning n 0.03, for 30 minutes; cells of
  5, 10 or 20 m; time_step and theta varied.
- "valley" (with --valley): the bundled example (examples/valley) with its time_step and theta
  varied.

The figures in docs/warnings.md come from this script."""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

import plane_case

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIDE = 600.0
EMPTY_LIST = plane_case.empty_list("inflow")


def grid_file(n, cell):
    """n x n valid cells of a flat plane in an (n + 1) x (n + 1) grid."""
    return plane_case.grid_file("inflow", n + 1, n + 1, cell,
                                lambda i, j: 50.0 if i <= n and j <= n else -9999.0,
                                valid_cols=n, valid_rows=n)


def source_file(n, cell):
    # rain_factor 100 acts twice: the series value v (mm/h) gives 1e4 v / 3.6e6 m/s on the cell.
    value = 50.0 * 3.6e6 / (1.0e4 * cell * cell)
    values = [value] * 31
    lines = []
    for start in range(0, 31, 10):
        chunk = values[start:start + 10]
        lines.append(("RV" if start == 0 else "  ") + "%6.2f" % chunk[0] +
                     "".join("%8.2f" % v for v in chunk[1:]))
    centre = (n + 1) // 2
    return ("inflow case\ngenerated case\ntitle 3\n  count\nCN     1\n*** stations\n"
            "  number position value / series\n" + "RS%6d%8d%8d%8.2f\n" % (1, centre, centre, 0.0) +
            "\n".join(lines) + "\n")


def write_inflow_case(folder, cell, dt, theta):
    n = int(round(SIDE / cell)) + 1  # odd: the source sits in the middle
    control = plane_case.control_text("inflow study", "inflow", end_time=30.0, intervals=30,
                                      dt=dt, theta=theta, rain_factor=100.0, sources=1)
    files = {"2-d.dat": "files.lst\n", "control.dat": control,
             "grid.dat": grid_file(n, cell),
             "inner.dat": EMPTY_LIST + "*** segments\n  none\n", "dikes.dat": EMPTY_LIST,
             "source.dat": source_file(n, cell),
             "files.lst": "control.dat\ngrid.dat\ninner.dat\ndikes.dat\nsource.dat\n"}
    plane_case.write_files(folder, files)
    return n


def set_time_step(folder, dt, theta):
    path = os.path.join(folder, "control.dat")
    lines = open(path).read().split("\n")
    for k, line in enumerate(lines):
        if line.startswith("R2"):
            lines[k] = "R2%6.3f%8.3f" % (dt, theta) + line[16:]
    open(path, "w").write("\n".join(lines))


def run(exe, folder):
    p = subprocess.run([exe, "-q", "--maxima"], cwd=folder, capture_output=True)
    with open(os.path.join(folder, "run-summary.json")) as f:
        summary = json.load(f)
    warned = [w for w in summary["warnings"] if "alternate" in w or "Courant" in w]
    return p.returncode, summary, warned


def peak_depths(folder, row, columns):
    """Peak depths of the cells `columns` of row `row` from max_depth.asc."""
    lines = open(os.path.join(folder, "max_depth.asc")).read().split("\n")
    nrows = int(lines[1].split()[1])
    values = lines[6 + nrows - row].split()
    return [float(values[c - 1]) for c in columns]


def show(label, code, summary, warned, depths):
    t = summary["time_step_check"] or {}
    b = summary["balance"][-1] if summary["balance"] else {}
    print("%-28s exit %d  Courant %.3f  odd-even %.3f  peak %.3f m  residual %.1e %%  %s  %s" % (
        label, code, t.get("max_courant", 0), t.get("oscillation", 0),
        summary["peak_depth"]["value_m"], b.get("residual_percent") or 0.0,
        " / ".join("%.3f" % d for d in depths), "warns" if warned else "no warning"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sheetflow")
    parser.add_argument("--valley", nargs=2, metavar=("GRIDPREP", "DIKEPREP"))
    parser.add_argument("--keep")
    args = parser.parse_args()
    exe = os.path.abspath(args.sheetflow)
    root = args.keep or tempfile.mkdtemp(prefix="time_step_study_")
    try:
        for cell, dt, theta in [(10, 1.0, 0.5), (10, 0.5, 0.5), (10, 0.25, 0.5), (10, 0.1, 0.5),
                                (10, 1.0, 0.7), (10, 1.0, 1.0), (10, 1.0, 0.3),
                                (5, 1.0, 0.5), (20, 1.0, 0.5), (20, 0.5, 0.5), (5, 0.25, 0.5),
                                (5, 0.1, 0.5)]:
            folder = os.path.join(root, "inflow_%g_%g_%g" % (cell, dt, theta))
            os.makedirs(folder, exist_ok=True)
            n = write_inflow_case(folder, cell, dt, theta)
            code, summary, warned = run(exe, folder)
            centre = (n + 1) // 2
            step = max(1, int(round(20.0 / cell)))  # five cells side by side 100 m east of it
            depths = peak_depths(folder, centre, [centre + 5 * step + k for k in range(5)])
            show("inflow dx %g dt %g theta %g" % (cell, dt, theta), code, summary, warned, depths)
        if args.valley:
            gridprep, dikeprep = (os.path.abspath(p) for p in args.valley)
            for dt, theta in [(1.0, 0.5), (0.5, 0.5), (0.25, 0.5), (0.1, 0.5), (1.0, 0.7),
                              (1.0, 1.0), (1.0, 0.3)]:
                folder = os.path.join(root, "valley_%g_%g" % (dt, theta))
                shutil.rmtree(folder, ignore_errors=True)
                shutil.copytree(os.path.join(ROOT, "examples", "valley"), folder)
                with open(os.path.join(folder, "gridprep.reply"), "rb") as reply:
                    subprocess.run([gridprep], cwd=folder, stdin=reply, capture_output=True,
                                   check=True)
                subprocess.run([dikeprep], cwd=folder, capture_output=True, check=True)
                set_time_step(folder, dt, theta)
                code, summary, warned = run(exe, folder)
                show("valley dt %g theta %g" % (dt, theta), code, summary, warned,
                     peak_depths(folder, 11, range(13, 18)))
    finally:
        if not args.keep:
            shutil.rmtree(root)


if __name__ == "__main__":
    sys.exit(main())
