"""Finds and reads the result grids of a finished run: the three end-of-run grids and the
rasters of every snapshot, in the form the run's `output_mode` gives them."""
import os
from dataclasses import dataclass

from .errors import ReportError
from .grids import read_ascii_raster, read_free_raster, read_text_matrix

# Snapshot rasters in the order the simulator writes them ("uva" is a text list, not a grid).
SNAPSHOT_PREFIXES = ("df0", "dfz", "uu0", "vv0", "rai", "dur", "max", "u00", "v00")
SNAPSHOT_CONTENT = {
    "df0": ("depth", "m"),
    "dfz": ("water level", "m"),
    "uu0": ("x velocity, mean of the two x faces", "m/s"),
    "vv0": ("y velocity, mean of the two y faces", "m/s"),
    "rai": ("rain so far", "mm"),
    "dur": ("flood duration", "d"),
    "max": ("peak depth so far", "m"),
    "u00": ("x velocity on the east face", "m/s"),
    "v00": ("y velocity on the north face", "m/s"),
}


@dataclass
class EndGrid:
    key: str          # peak_depth, time_of_peak, flood_front_time
    source: str       # file name in the run directory
    content: str
    unit: str
    grid: object      # grids.Grid


@dataclass
class SnapshotRaster:
    number: int       # k, from 1
    time: float       # in the run's time unit
    prefix: str
    source: str
    grid: object


# Per-cell maxima that sheetflow writes with --maxima: key, file, content, unit.
MAXIMA = (("max_depth", "max_depth.asc", "peak depth over every step", "m"),
          ("max_speed", "max_speed.asc", "peak speed over every step", "m/s"),
          ("max_hazard", "max_hazard.asc", "peak of depth x (speed + 0.5)", "m²/s"),
          ("time_of_max_depth", "time_of_max_depth.asc", "time of the peak depth", "s"))


def read_maxima(run_dir, grid_file, warnings):
    """The maxima rasters present in the run directory (none without --maxima)."""
    found = []
    size = (grid_file.ncols, grid_file.nrows)
    for key, source, content, unit in MAXIMA:
        path = os.path.join(run_dir, source)
        if not os.path.isfile(path):
            continue
        grid = read_free_raster(path, source, size)
        if grid.not_finite:
            warnings.append(f"{source}: {grid.not_finite} value(s) not finite, the first at "
                            f"{grid.first_not_finite}: no-data in the GeoTIFF, blank on the map")
        found.append(EndGrid(key, source, content, unit, grid))
    return found


def snapshot_file_name(name, prefix):
    """The snapshot name with its first three of twenty characters replaced by `prefix`."""
    return (prefix + name.ljust(20)[3:20]).rstrip()


def read_end_grids(run_dir, rc, grid_file, time_unit):
    """The peak depth, time of peak and flood-front time grids, or [] when `output_mode`
    writes none."""
    if rc.output_mode == 1:
        depth_note = "peak depth"
        reader = _raster_reader(run_dir, grid_file)
    elif rc.output_mode == 0:
        depth_note = "peak depth less the minimum depth"
        reader = _matrix_reader(run_dir, grid_file)
    else:
        return []
    table = (("peak_depth", "FOR080.DAT", depth_note, "m"),
             ("time_of_peak", "FOR085.DAT", "time of peak (TMAXI)", time_unit),
             ("flood_front_time", "FOR090.DAT", "flood-front time", time_unit))
    return [EndGrid(key, source, content, unit, reader(source))
            for key, source, content, unit in table]


def _raster_reader(run_dir, grid_file):
    size = (grid_file.ncols, grid_file.nrows)
    return lambda name: read_ascii_raster(os.path.join(run_dir, name), name, size)


def _matrix_reader(run_dir, grid_file):
    return lambda name: read_text_matrix(os.path.join(run_dir, name), name, grid_file.ncols,
                                         grid_file.nrows)


def read_snapshot_rasters(run_dir, rc, grid_file, names, warnings):
    """Every snapshot raster the run wrote; a snapshot whose files are all absent (its time
    was never reached) gives a warning, a snapshot with only some of them an error."""
    if rc.output_mode == 0:
        return []
    rasters = []
    for k, (name, time) in enumerate(zip(names, rc.snapshot_times), start=1):
        files = [(prefix, snapshot_file_name(name, prefix)) for prefix in SNAPSHOT_PREFIXES]
        present = [(p, f) for p, f in files if os.path.isfile(os.path.join(run_dir, f))]
        if not present:
            warnings.append(f"snapshot {k} at {time:g} ({files[0][1]} and the rest) was not "
                            f"written by the run: its time was never reached")
            continue
        if len(present) != len(files):
            missing = next(f for p, f in files if (p, f) not in present)
            raise ReportError(f"{missing}: cannot open: snapshot {k} is incomplete")
        for prefix, source in present:
            grid = read_ascii_raster(os.path.join(run_dir, source), source,
                                     (grid_file.ncols, grid_file.nrows))
            rasters.append(SnapshotRaster(k, time, prefix, source, grid))
    return rasters
