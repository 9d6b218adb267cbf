"""The inputs of a finished run that the report needs: the chain of names from "2-d.dat",
the run-control values that give the outputs their names and units, and the grid file's
size, position and valid cells.
"""
import os
from dataclasses import dataclass, field

from .errors import ReportError
from .records import RecordFile, load_layouts
from .text_safety import shown

_LAYOUTS = load_layouts()
NAME = _LAYOUTS["file_name"]
TITLE = _LAYOUTS["title"]
RUN_CONTROL = {k: _LAYOUTS[f"run_control_R{k}"] for k in range(1, 11)}
SKIP_TWO = _LAYOUTS["two_label_lines"]

GRID_SIZE = _LAYOUTS["grid_size"]
SQUARE_CELL = _LAYOUTS["grid_cell_size"]
RECTANGULAR_CELL = _LAYOUTS["grid_cell_sides"]
RUN_COUNTS = _LAYOUTS["grid_run_extents"]
RUN_TOTALS = _LAYOUTS["grid_run_counts"]
CORNER = _LAYOUTS["grid_corner"]
RUN_LIST = _LAYOUTS["grid_run_list"]
PAIR_LIST = _LAYOUTS["grid_run_pairs"]

SECONDS_PER_TIME_UNIT = {0: 86400, 1: 3600, 2: 60, 3: 1}
# The report keeps a few arrays of the grid's size in memory; a grid file that claims more
# cells than this is taken as damaged before anything of that size is allocated.
MAX_GRID_CELLS = 1 << 28
TIME_UNIT_NAMES = {0: "d", 1: "h", 2: "min", 3: "s"}


@dataclass
class NameChain:
    """File names in the order "2-d.dat" and the file list give them."""
    file_list: str
    run_control: str
    grid: str
    inner_boundary: str
    dikes: str
    stations_or_rain: str
    snapshots: list = field(default_factory=list)
    station_files: list = field(default_factory=list)


@dataclass
class RunControl:
    snapshot_count: int
    station_output_count: int
    time_step: float
    report_interval: float
    minimum_depth: float
    time_unit_code: int
    wet_threshold: float
    grid_variant: int
    output_mode: int
    start_time: float
    end_time: float
    snapshot_times: list

    def seconds_per_time_unit(self):
        return SECONDS_PER_TIME_UNIT[self.time_unit_code]

    def time_unit_name(self):
        return TIME_UNIT_NAMES[self.time_unit_code]


@dataclass
class GridFile:
    """Size, corner, cell sides and the row runs of valid cells of the model grid."""
    ncols: int
    nrows: int
    cell_dx: float
    cell_dy: float
    xllcorner: float
    yllcorner: float
    row_runs: list  # (J, first I, last I)

    def valid_cells(self):
        """Yields (I, J) of every cell of a row run, I and J from 1, J = 1 the south row."""
        for J, first, last in self.row_runs:
            for I in range(first, last + 1):
                yield I, J


def read_name(records, purpose):
    name = records.read(NAME, 1, purpose)[0].rstrip()
    if any(ord(c) < 0x20 or 0x7f <= ord(c) < 0xa0 for c in name):
        raise ReportError(f"{records.label} line {records.next_line}: expected {purpose}, got "
                          f"{shown(name)} (a control character)")
    return name


def read_name_chain(run_dir, snapshot_count=None, station_count=None):
    """Reads "2-d.dat" and the first five names of the file list; with the counts given,
    also the snapshot and station file names that follow them."""
    start = RecordFile(os.path.join(run_dir, "2-d.dat"), "2-d.dat")
    list_name = read_name(start, "the name of the file list")
    if not list_name:
        raise ReportError("2-d.dat line 1: expected the name of the file list, got \"\"")
    names = RecordFile(os.path.join(run_dir, list_name), list_name)
    five = [read_name(names, what) for what in
            ("the run-control file name", "the grid file name", "the inner-boundary file name",
             "the dike file name", "the manhole or rainfall file name")]
    chain = NameChain(list_name, *five)
    if snapshot_count is not None:
        chain.snapshots = [read_name(names, f"snapshot file name {k + 1}")
                           for k in range(snapshot_count)]
        chain.station_files = [read_name(names, f"station file name {s + 1}")
                               for s in range(station_count)]
    return chain


def read_run_control(run_dir, name):
    """Reads the records R1 to R6 and the snapshot times R10 of the run-control file."""
    records = RecordFile(os.path.join(run_dir, name), name)
    for _ in range(3):
        records.read(TITLE, 1, "the title records")
    _, _, snapshot_count, station_count = records.read(RUN_CONTROL[1], 4, "record R1")
    _, time_step, _, report_interval, minimum_depth = records.read(RUN_CONTROL[2], 5, "record R2")
    _, _, time_unit_code = records.read(RUN_CONTROL[3], 3, "record R3")
    r4 = records.read(RUN_CONTROL[4], 6, "record R4")
    _, grid_variant, _, output_mode = records.read(RUN_CONTROL[5], 4, "record R5")
    _, _, _, start_time, end_time = records.read(RUN_CONTROL[6], 5, "record R6")
    records.read(RUN_CONTROL[7], 1, "record R7")
    records.read(RUN_CONTROL[8], 1, "record R8")
    records.read(RUN_CONTROL[9], 1, "record R9")
    records.read(SKIP_TWO, 0, "the snapshot times")
    snapshot_times = records.read(RUN_CONTROL[10], 1 + max(snapshot_count, 0),
                                  "the snapshot times")[1:]
    if time_unit_code not in SECONDS_PER_TIME_UNIT:
        raise ReportError(f"{name} record R3: expected a time unit code 0-3, "
                          f"got {shown(time_unit_code)}")
    for what, value in (("snapshot count", snapshot_count), ("station count", station_count)):
        if value < 0:
            raise ReportError(f"{name} record R1: expected a {what} of 0 or more, got "
                              f"{shown(value)}")
    return RunControl(snapshot_count, station_count, time_step, report_interval, minimum_depth,
                      time_unit_code, r4[5], grid_variant, output_mode, start_time, end_time,
                      snapshot_times)


def read_grid_file(run_dir, name, grid_variant):
    """Reads the grid file up to its pair lists: size, cell sides, corner and row runs."""
    records = RecordFile(os.path.join(run_dir, name), name)
    for _ in range(3):
        records.read(TITLE, 1, "the title records")
    _, ncols, nrows = records.read(GRID_SIZE, 3, "the grid size")
    if grid_variant == 0:
        _, cell_dx = records.read(SQUARE_CELL, 2, "the cell size")
        cell_dy = cell_dx
    else:
        _, cell_dx, cell_dy = records.read(RECTANGULAR_CELL, 3, "the cell sides")
    _, nv, nu = records.read(RUN_COUNTS, 3, "the run counts")
    _, ndx1, ndy1 = records.read(RUN_TOTALS, 3, "the run totals")
    _, xll, yll = records.read(CORNER, 3, "the corner")
    for what, value in (("ncols", ncols), ("nrows", nrows), ("NDX1", ndx1), ("NDY1", ndy1),
                        ("NV", nv), ("NU", nu)):
        if value < 0 or (what in ("ncols", "nrows") and value == 0):
            raise ReportError(f"{name}: expected a positive {what}, got {shown(value)}")
    if ncols * nrows > MAX_GRID_CELLS:
        raise ReportError(f"{name}: expected a grid of at most {MAX_GRID_CELLS:,} cells, got "
                          f"{shown(f'{ncols} x {nrows}')}")
    if cell_dx <= 0 or cell_dy <= 0:
        raise ReportError(f"{name}: expected positive cell sides, got {shown(cell_dx)} "
                          f"and {shown(cell_dy)}")
    lists = {}
    for list_name, count in (("NDX", ndx1), ("NDY", ndy1), ("NVX", nv), ("NUY", nu)):
        records.read(SKIP_TWO, 0, f"the list {list_name}")
        lists[list_name] = records.read(RUN_LIST, 1 + count, f"the list {list_name}")[1:]
    records.read(SKIP_TWO, 0, "the list NDXX")
    pairs = records.read(PAIR_LIST, 1 + 2 * ndx1, "the list NDXX")[1:]
    row_runs = []
    for k, J in enumerate(lists["NDX"]):
        first, last = pairs[2 * k], pairs[2 * k + 1]
        if not (1 <= J <= nrows and 1 <= first <= last <= ncols):
            raise ReportError(f"{name}: row run {k + 1} lies outside the grid of {ncols} x "
                              f"{nrows} cells, got row {shown(J)} columns {shown(first)} to "
                              f"{shown(last)}")
        row_runs.append((J, first, last))
    return GridFile(ncols, nrows, cell_dx, cell_dy, xll, yll, row_runs)
