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

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIDE = 600.0
X0, Y0 = 250000.0, 2572000.0
STARS = "*" * 50

CONTROL = """\
inflow study run control
inflow
generated case
  interpolation_order snapshot_count station_output_count
R1     0       0       0       0
  time_step theta report_interval minimum_depth structure_weight flow_limit
R2{dt:6.3f}{theta:8.3f} 600.000   0.001   0.500   5.000
  cover_switch time_unit control_grid boundary_code
R3     0       2       0       0
  rain_factor dike_coef variogram loss_option wet_threshold
R4100.00  1.0000  0.0000  0.0000  0.0100
  grid_variant rain_mode output_mode roughness kriging station_index coord source
R5     0       0       0       1       0       0       0       1
  default_xman NT start_time end_time slope_limit ground_level_limit
R60.0300      30    0.00   30.00    0.50 9999.00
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
EMPTY_LIST = "inflow case\ngenerated case\ntitle 3\n  count\nCN     0\n"


def ints(tag, values, per_record):
    out = []
    for start in range(0, max(len(values), 1), per_record):
        chunk = values[start:start + per_record]
        head = tag if start == 0 else "  "
        out.append(head + "".join(("%6d" if k == 0 else "%8d") % v for k, v in enumerate(chunk)))
    return out


def grid_file(n, cell):
    """n x n valid cells of a flat plane in an (n + 1) x (n + 1) grid."""
    size = n + 1
    cols = list(range(1, n + 1))
    out = ["file name:inflow.2-d", "time(year):2000", "local:generated case",
           "   ncols   nrows", "NA%6d%8d" % (size, size),
           "cellsize,NODATA_value", "NB%6.1f%8d" % (cell, -9999),
           "      NV      NU     NV1     NV2     NU1     NU2",
           "AD%6d%8d%8d%8d%8d%8d" % (n, n, 2, 2 * n, 3, 2 * n - 1),
           "    NDX1    NDY1", "JR%6d%8d" % (n, n),
           "       xllcorner       yllcorner", "NC%14.2f%16.2f" % (X0, Y0)]
    for tag, name, values in (("AO", "NDX(NDX1)", cols), ("AP", "NDY(NDY1)", cols),
                              ("AQ", "NVX(NV)", [2 * i for i in cols]),
                              ("AR", "NUY(NU)", [2 * j for j in cols])):
        out += [STARS, "***     for  " + name] + ints(tag, values, 10)
    for tag, name, pair in (("AS", "NDXX(I,1) NDXX(I,2)", (1, n)),
                            ("AT", "NDYY(I,1) NDYY(I,2)", (1, n)),
                            ("AU", "NVXX(I,1) NVXX(I,2), I=1,NV", (3, 2 * n - 1)),
                            ("AV", "NUYY(I,1) NUYY(I,2), I=1,NU", (3, 2 * n - 1))):
        out += [STARS, "***     for  " + name]
        out += [(tag if k == 0 else "  ") + "%6d%8d" % pair for k in range(n)]
    out += [" input x , y , z data", "-" * 40]
    out += ["ND" + "".join("%8.0f" % (X0 + (i - 0.5) * cell) for i in range(1, size + 1))
            for _ in range(size)]
    out += ["NE" + "".join("%8.0f" % (Y0 + (j - 0.5) * cell) for _ in range(size))
            for j in range(1, size + 1)]
    out += ["NF" + "".join("%8.1f" % (50.0 if i <= n and j <= n else -9999.0)
                           for i in range(1, size + 1)) for j in range(1, size + 1)]
    out += ["***     for  xman(i,j),i=1,ncols", STARS]
    out += ["NM" + "%8.4f" % 0.03 * size] * size
    out += ["***     for  cover(i,j),i=1,ncols", STARS]
    out += ["NC" + "%8.2f" % 0.0 * size] * size
    return "\n".join(out) + "\n"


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
    files = {"2-d.dat": "files.lst\n", "control.dat": CONTROL.format(dt=dt, theta=theta),
             "grid.dat": grid_file(n, cell),
             "inner.dat": EMPTY_LIST + "*** segments\n  none\n", "dikes.dat": EMPTY_LIST,
             "source.dat": source_file(n, cell),
             "files.lst": "control.dat\ngrid.dat\ninner.dat\ndikes.dat\nsource.dat\n"}
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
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
