"""Writes the input files of gridprep, dikeprep and sheetflow for a plan, every record through
the suite's layouts (record_writer), with readable titles and label lines."""
import math
import os

import numpy

from . import control, grid as grids
from .record_writer import format_records, load_layouts

GRIDPREP_FILES = ["dtm.asc", "elev.asc", "grid.dat", "points.dat", "param.dat", "rough.asc",
                  "cover.asc", "colidx.asc", "rowidx.asc"]


class RecordFile:
    """Lines of one file, written with layouts; a leading "/" of a layout leaves `label`."""

    def __init__(self, layouts):
        self.layouts = layouts
        self.lines = []

    def line(self, text=""):
        self.lines.append(text)

    def record(self, name, values, label=""):
        records = format_records(self.layouts[name], values)
        if self.layouts[name].text.replace(" ", "").startswith("(/"):
            records[0] = label
        self.lines.extend(records)

    def titles(self, *texts):
        for text in (list(texts) + ["", "", ""])[:3]:
            self.record("title", [text or "-"])

    def save(self, path):
        with open(path, "w", encoding="latin-1", newline="\n") as handle:
            for line in self.lines:
                handle.write(line.rstrip() + "\n")


def write_raster(path, grid, values, integers=False):
    """An ASCII raster of the model grid (northern row first) with the suite's header."""
    with open(path, "w", encoding="ascii", newline="\n") as handle:
        handle.write(f"{'ncols':<14}{grid.ncols}\n{'nrows':<14}{grid.nrows}\n")
        handle.write(f"{'xllcorner':<14}{grid.xll:.6f}\n{'yllcorner':<14}{grid.yll:.6f}\n")
        handle.write(f"{'cellsize':<14}{grid.cell:.6f}\n{'NODATA_value':<14}-9999\n")
        for row in values:
            if integers:
                handle.write(" ".join(str(int(v)) for v in row) + "\n")
            else:
                handle.write(" ".join("-9999" if v == grids.NODATA else f"{v:.3f}" for v in row)
                             + "\n")


def _gridprep(plan, folder, layouts):
    write_raster(os.path.join(folder, "dtm.asc"), plan.grid, plan.ground)
    names = RecordFile(layouts)
    for name in GRIDPREP_FILES:
        names.record("file_name", [name])
    names.save(os.path.join(folder, "gridprep.dat"))
    reply = RecordFile(layouts)
    reply.record("cell_size_reply", [plan.grid.cell])
    reply.save(os.path.join(folder, "gridprep.reply"))

    valid = plan.ground[plan.ground != grids.NODATA]
    # One elevation class holds every cell, at the default roughness; an area's roughness n
    # is given as (n - 0.1 * default) / 0.9, since gridprep mixes in a tenth of the class's.
    threshold = math.floor(float(valid.min())) - 1.0
    param = RecordFile(layouts)
    param.line("elevation classes: threshold, roughness")
    param.record("parameter_count", ["NC", 1])
    param.record("parameter_class", ["ZC", threshold, plan.roughness_default])
    param.line("roughness areas")
    param.record("parameter_count", ["NR", len(plan.roughness_areas)])
    for k, (mask, manning) in enumerate(plan.roughness_areas, start=1):
        name = f"rough{k:03d}.asc"
        write_raster(os.path.join(folder, name), plan.grid, mask.astype(int), integers=True)
        param.record("file_name", [name])
        param.record("parameter_area_value", ["RM", (manning - 0.1 * plan.roughness_default) / 0.9])
    param.line("cover areas")
    param.record("parameter_count", ["NV", len(plan.cover_areas)])
    for k, (mask, fraction) in enumerate(plan.cover_areas, start=1):
        name = f"cover{k:03d}.asc"
        write_raster(os.path.join(folder, name), plan.grid, mask.astype(int), integers=True)
        param.record("file_name", [name])
        param.record("parameter_area_value", ["RC", fraction])
    param.save(os.path.join(folder, "param.dat"))


def _breaks(plan, folder, layouts):
    dikes = RecordFile(layouts)
    dikes.titles("dike breaks", "written by floodcase", "break files written by dikeprep")
    dikes.record("count_header", ["CN", len(plan.breaks)], label="  count")
    for k in range(1, len(plan.breaks) + 1):
        dikes.record("file_name", [f"break{k}.dat"])
    dikes.save(os.path.join(folder, "dikes.lst"))
    if not plan.breaks:
        return
    names = RecordFile(layouts)
    names.record("file_name", ["breaks.ctl"])
    names.save(os.path.join(folder, "dikeprep.txt"))
    # The break control file and the descriptor table are read free-form.
    lines = [repr(plan.break_width), "dikes.lst", "breaks.tab"]
    lines += [repr(float(v)) for v in plan.break_series]
    with open(os.path.join(folder, "breaks.ctl"), "w", encoding="ascii", newline="\n") as handle:
        handle.write("\n".join(lines) + "\n")
    with open(os.path.join(folder, "breaks.tab"), "w", encoding="ascii", newline="\n") as handle:
        for b in plan.breaks:
            handle.write(f"{b.col} {b.row} 1 {b.side} 0 0 0\n")


def _inner(plan, folder, layouts):
    inner = RecordFile(layouts)
    inner.titles("structures", "written by floodcase", "segment ends in model metres")
    inner.record("count_header", ["CN", len(plan.segments)], label="  count")
    inner.line("*** segments")
    inner.line("  x1 y1 x2 y2 / type coefficient width level")
    for s in plan.segments:
        inner.record("segment_ends", ["SG", s.x1, s.y1, s.x2, s.y2])
        inner.record("segment_structure", ["SP", s.type, s.coefficient, s.width, s.level])
    inner.save(os.path.join(folder, "inner.dat"))


def _stations(plan, folder, layouts):
    rain = RecordFile(layouts)
    what = "point inflows" if plan.inflows else "rain gauges"
    rain.titles(what, "written by floodcase", "stations by coordinates")
    rain.record("count_header", ["CN", len(plan.stations_in)], label="  count")
    rain.line("*** stations")
    rain.line("  number x y loss / series")
    for s in plan.stations_in:
        rain.record("station_by_coordinates", ["RS", s.number, s.x, s.y, s.loss])
        rain.record("station_series", ["RV"] + list(s.series))
    rain.save(os.path.join(folder, "rain.dat"))


def _run_control(plan, folder, layouts):
    c = dict(plan.control)
    c.update({
        "snapshot_count": len(plan.snapshots),
        "station_output_count": len(plan.outputs),
        "cover_fraction_switch": 1 if plan.cover_areas else 0,
        "control_grid_switch": 0,
        "loss_option": 1.0,
        "grid_variant": 0,
        "rain_mode": (3 if plan.stations_in and not plan.inflows else 0),
        "roughness_switch": 1,
        "kriging_switch": 0,
        "station_index_flag": 1,
        "coordinate_switch": 1,
        "source_switch": 1 if plan.inflows else 0,
        "default_xman": plan.roughness_default,
        "station_record_variant": 1,
        "river_grid_switch": 0,
        "inner_boundary_switch": 1,
        "pump_count": len(plan.pumps),
    })
    rc = RecordFile(layouts)
    rc.titles("run control", "written by floodcase",
              f"time unit {[k for k, v in control.TIME_UNITS.items() if v == c['time_unit_code']][0]}")
    for record, names in control.RECORDS.items():
        values = [record] + [int(c[n]) if n in control.INTEGERS else float(c[n]) for n in names]
        rc.record(f"run_control_{record}", values, label="  " + " ".join(names))

    def table(name, label, values):
        rc.line(f"*** {name}")
        rc.line(label)
        rc.record(f"run_control_{name}", values)

    table("R10", "  snapshot times", ["SN"] + plan.snapshots)
    stations = ["ST"]
    for _, x, y in plan.outputs:
        stations += [0, 0, x, y, 0.0]
    table("R11", "  output stations: I J x y extra", stations)
    if plan.pumps:
        pumps, stages, discharges = ["PU"], ["PS"], ["PQ"]
        for p in plan.pumps:
            pumps += [0, 0, p.x, p.y]
            stages += [p.start_stage, p.failure_stage, p.start_time, p.failure_time]
            discharges.append(p.discharge)
        table("R12", "  pumps: I J x y", pumps)
        table("R13", "  start stage, failure stage, start time, failure time", stages)
        table("R14", "  pump discharge", discharges)
    table("R15", "  halving_time", ["HT", c["halving_time"]])
    rc.save(os.path.join(folder, "control.dat"))

    files = RecordFile(layouts)
    for name in ["control.dat", "grid.dat", "inner.dat", "dikes.lst", "rain.dat"]:
        files.record("file_name", [name])
    for k, t in enumerate(plan.snapshots, start=1):
        files.record("file_name", [f"000_{k:02d}.asc"])
    for name, _, _ in plan.outputs:
        files.record("file_name", [name])
    files.save(os.path.join(folder, "files.lst"))
    chain = RecordFile(layouts)
    chain.record("file_name", ["files.lst"])
    chain.save(os.path.join(folder, "2-d.dat"))


def planned_files(plan):
    """Names of the files write_inputs and the programs it runs write."""
    names = GRIDPREP_FILES + ["simulated.grd", "gridprep.dat", "gridprep.reply", "dikes.lst",
                              "dikeprep.txt", "breaks.ctl", "breaks.tab", "inner.dat", "rain.dat",
                              "control.dat", "files.lst", "2-d.dat", "grid.prj", "dtm.prj"]
    names += [f"rough{k:03d}.asc" for k in range(1, len(plan.roughness_areas) + 1)]
    names += [f"cover{k:03d}.asc" for k in range(1, len(plan.cover_areas) + 1)]
    names += [f"break{k}.dat" for k in range(1, len(plan.breaks) + 1)]
    return names


def write_inputs(plan, folder):
    layouts = load_layouts()
    os.makedirs(folder, exist_ok=True)
    _gridprep(plan, folder, layouts)
    _breaks(plan, folder, layouts)
    _inner(plan, folder, layouts)
    _stations(plan, folder, layouts)
    _run_control(plan, folder, layouts)
    wkt = plan.grid.srs.ExportToWkt()
    for name in ("grid.prj", "dtm.prj"):
        with open(os.path.join(folder, name), "w", encoding="utf-8") as handle:
            handle.write(wkt + "\n")
