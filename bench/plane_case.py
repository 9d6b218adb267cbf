"""The pieces of a generated sheetflow case on a plane, shared by the benchmark and study
scripts: the run-control file, an empty inner-boundary or dike list, and the grid file of a
rectangle of valid cells (all of the grid, or its south-west part with a no-data margin).

Every case has square cells, Manning n 0.03 and no cover; its run control has a minimum depth
of 1 mm, minutes as time unit, no snapshots and no output stations."""
import os

X0, Y0 = 250000.0, 2572000.0
STARS = "*" * 50

_CONTROL = """\
{title} run control
{name}
generated case
  interpolation_order snapshot_count station_output_count
R1     0       0       0       0
  time_step theta report_interval minimum_depth structure_weight flow_limit
R2{dt:6.3f}{theta:8.3f} 600.000   0.001   0.500   5.000
  cover_switch time_unit control_grid boundary_code
R3     0       2       0{boundary_code:8d}
  rain_factor dike_coef variogram loss_option wet_threshold
R4{rain_factor:6.2f}  1.0000  0.0000  0.0000  0.0100
  grid_variant rain_mode output_mode roughness kriging station_index coord source
R5     0{rain_mode:8d}       0       1       0       0{coordinates:8d}{sources:8d}
  default_xman NT start_time end_time slope_limit ground_level_limit
R60.0300{intervals:8d}    0.00{end_time:8.2f}    0.50 9999.00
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


def control_text(title, name, end_time, intervals, dt=1.0, theta=0.5, boundary_code=0,
                 rain_factor=1.0, rain_mode=0, coordinates=0, sources=0):
    """The run-control file. end_time is in minutes and `intervals` the number of series
    intervals (NT); boundary_code opens outer sides as the run-control file names them;
    rain_mode, coordinates (stations by coordinates) and sources (stations are inflow
    sources) are the R5 switches of those names."""
    return _CONTROL.format(title=title, name=name, dt=dt, theta=theta,
                           boundary_code=boundary_code, rain_factor=rain_factor,
                           rain_mode=rain_mode, coordinates=coordinates, sources=sources,
                           intervals=intervals, end_time=end_time)


def empty_list(name):
    """An inner-boundary or dike file with no entries (the caller adds any tail)."""
    return "%s case\ngenerated case\ntitle 3\n  count\nCN     0\n" % name


def ints(tag, values, per_record):
    """Integer list records: tag, I6 then I8, `per_record` values a record."""
    out = []
    for start in range(0, max(len(values), 1), per_record):
        chunk = values[start:start + per_record]
        head = tag if start == 0 else "  "
        out.append(head + "".join(("%6d" if k == 0 else "%8d") % v for k, v in enumerate(chunk)))
    return out


def grid_file(name, ncols, nrows, cell, elevation, valid_cols=None, valid_rows=None):
    """The grid file of an ncols x nrows grid whose valid cells are columns 1 to valid_cols
    and rows 1 to valid_rows (all of them by default), one row run per row and one column
    run per column; elevation(i, j) gives each cell's ground (-9999 for no data)."""
    vc = ncols if valid_cols is None else valid_cols
    vr = nrows if valid_rows is None else valid_rows
    cols = list(range(1, vc + 1))
    rows = list(range(1, vr + 1))
    out = ["file name:%s.2-d" % name, "time(year):2000", "local:generated case",
           "   ncols   nrows", "NA%6d%8d" % (ncols, nrows),
           "cellsize,NODATA_value", "NB%6.1f%8d" % (cell, -9999),
           "      NV      NU     NV1     NV2     NU1     NU2",
           "AD%6d%8d%8d%8d%8d%8d" % (vc, vr, 2, 2 * vc, 3, 2 * vr - 1),
           "    NDX1    NDY1", "JR%6d%8d" % (vr, vc),
           "       xllcorner       yllcorner", "NC%14.2f%16.2f" % (X0, Y0)]
    for tag, caption, values in (("AO", "NDX(NDX1)", rows), ("AP", "NDY(NDY1)", cols),
                                 ("AQ", "NVX(NV)", [2 * i for i in cols]),
                                 ("AR", "NUY(NU)", [2 * j for j in rows])):
        out += [STARS, "***     for  " + caption] + ints(tag, values, 10)
    for tag, caption, pair, count in (("AS", "NDXX(I,1) NDXX(I,2)", (1, vc), vr),
                                      ("AT", "NDYY(I,1) NDYY(I,2)", (1, vr), vc),
                                      ("AU", "NVXX(I,1) NVXX(I,2), I=1,NV", (3, 2 * vr - 1), vc),
                                      ("AV", "NUYY(I,1) NUYY(I,2), I=1,NU", (3, 2 * vc - 1), vr)):
        out += [STARS, "***     for  " + caption]
        out += [(tag if k == 0 else "  ") + "%6d%8d" % pair for k in range(count)]
    all_cols = range(1, ncols + 1)
    all_rows = range(1, nrows + 1)
    out += [" input x , y , z data", "-" * 40]
    out += ["ND" + "".join("%8.0f" % (X0 + (i - 0.5) * cell) for i in all_cols) for _ in all_rows]
    out += ["NE" + "".join("%8.0f" % (Y0 + (j - 0.5) * cell) for _ in all_cols) for j in all_rows]
    out += ["NF" + "".join("%8.1f" % elevation(i, j) for i in all_cols) for j in all_rows]
    out += ["***     for  xman(i,j),i=1,ncols", STARS]
    out += ["NM" + "%8.4f" % 0.03 * ncols] * nrows
    out += ["***     for  cover(i,j),i=1,ncols", STARS]
    out += ["NC" + "%8.2f" % 0.0 * ncols] * nrows
    return "\n".join(out) + "\n"


def write_files(folder, files):
    """Writes each text of `files` (name: text) into `folder`."""
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
