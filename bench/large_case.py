#!/usr/bin/env python3
"""Writes the inputs of a large-model chain into a folder: a synthetic terrain for gridprep
(a plane of 2 m cells falling gently to the east and the south, every cell valid except
the listed ones) and a sheetflow run on gridprep's grid file that rains 50 mm/h from one
gauge on every cell, with one raster snapshot at the end and one output station.

  large_case.py DIR NCOLS NROWS [STEPS]

STEPS (default 100) steps of 216 / STEPS seconds: the run ends after 0.06 h."""
import os
import sys

GRIDPREP_FILES = ["dtm.asc", "elev.asc", "grid.dat", "points.txt", "param.dat", "rough.asc",
                  "cover.asc", "colidx.asc", "rowidx.asc"]
NODATA = -9999


def elevation(i, j):
    """Ground level of cell (i, j), i from the west and j from the south, both from 1."""
    return 20.0 - 0.001 * i + 0.002 * j


def write_gridprep_inputs(folder, ncols, nrows, nodata_cells=()):
    """gridprep.dat, the terrain dtm.asc and param.dat (one elevation class: Manning 0.035
    above 0 m; no roughness or cover areas). The reply to gridprep's cell-size question is
    "2.00" (the terrain's own cell size)."""
    holes = set(nodata_cells)
    with open(os.path.join(folder, "dtm.asc"), "w") as f:
        f.write(f"ncols         {ncols}\nnrows         {nrows}\nxllcorner     250000\n"
                f"yllcorner     2572000\ncellsize      2.0\nNODATA_value  {NODATA}\n")
        for j in range(nrows, 0, -1):  # northern row first
            f.write(" ".join(str(NODATA) if (i, j) in holes else f"{elevation(i, j):.3f}"
                             for i in range(1, ncols + 1)))
            f.write("\n")
    with open(os.path.join(folder, "gridprep.dat"), "w") as f:
        f.write("\n".join(GRIDPREP_FILES) + "\n")
    with open(os.path.join(folder, "param.dat"), "w") as f:
        f.write("elevation classes: threshold (F6.2) and roughness (F8.3)\nNN     1\n"
                "CL  0.00   0.035\nroughness areas\nNN     0\ncover areas\nNN     0\n")


def write_sheetflow_inputs(folder, steps=100):
    """2-d.dat, the file list, the run control and the inner-boundary, dike and rain files
    of a run on gridprep's grid.dat."""
    time_step = 216.0 / steps
    files = {
        "2-d.dat": "files.lst\n",
        "files.lst": "control.dat\ngrid.dat\ninner.dat\ndikes.dat\nrain.dat\nsnap1.out\n"
                     "station1.out\n",
        "control.dat": (
            "large chain run control\nsynthetic plane\nbenchmark\n"
            "  interpolation_order snapshot_count station_output_count\n"
            "R1     0       1       1       0\n"
            "  time_step theta report_interval minimum_depth structure_weight flow_limit\n"
            f"R2{time_step:6.3f}   0.500 600.000   0.001   0.500   5.000\n"
            "  cover_switch time_unit control_grid boundary_code\n"
            "R3     0       1       0       0\n"
            "  rain_factor dike_coef variogram loss_option wet_threshold\n"
            "R4  1.00  1.0000  0.0000  0.0000  0.0100\n"
            "  grid_variant rain_mode output_mode roughness kriging station_index coord source\n"
            "R5     0       1       1       1       0       0       1       0\n"
            "  default_xman NT start_time end_time slope_limit ground_level_limit\n"
            "R60.0300       2    0.00    0.06    0.50 9999.00\n"
            "  station_record_variant river_grid inner_boundary\n"
            "R7     0       0       0\n"
            "  pump_start_step pump_count solver_index_limit pump_discharge_factor\n"
            "R8     0       0       1    1.00\n"
            "  fc f0 k s factor\n"
            "R9  0.00   0.000   0.0003600.000   0.000\n"
            "*** R10\n  snapshot times\nSN  0.06\n"
            "*** R11\n  output stations: I J x y extra\n"
            "ST     2       2        0.0000        0.0000   0.000\n"
            "*** R15\n  halving_time\nHT 99.00\n"),
        "inner.dat": "large chain\nsynthetic plane\nbenchmark\n  count\nCN     0\n"
                     "*** segments\n  none\n",
        "dikes.dat": "large chain\nsynthetic plane\nbenchmark\n  count\nCN     0\n",
        "rain.dat": "large chain\nsynthetic plane\nbenchmark\n  count\nCN     1\n"
                    "*** stations\n  number position value / series\n"
                    "RS     1       3       3    0.00\nRV 50.00   50.00   50.00\n",
    }
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    folder, ncols, nrows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    steps = int(sys.argv[4]) if len(sys.argv) == 5 else 100
    os.makedirs(folder, exist_ok=True)
    write_gridprep_inputs(folder, ncols, nrows)
    write_sheetflow_inputs(folder, steps)


if __name__ == "__main__":
    main()
