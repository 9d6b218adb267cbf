"""results.nc: the snapshot rasters on a time axis and the end-of-run grids and maxima, in
one NetCDF-4 file that follows the CF conventions (CF-1.8), written through GDAL's
multidimensional API, so that GDAL (and QGIS), xarray and the netCDF tools open it.

Layout: dimensions time (the snapshot times the run reached), y (rows, north first) and x;
coordinate variables at the cell centres in metres (the grid mapping of the coordinate
system when one is known); one variable per snapshot quantity
(time, y, x) and one per end-of-run grid (y, x); no-data -9999 outside the model area and on
values the run wrote as asterisks. The simulated time has no calendar date of its own: the
time axis counts seconds from the start of the run, on a nominal reference date."""
import numpy
from osgeo import gdal, osr

from .errors import ReportError
from .georef import NODATA

gdal.UseExceptions()
TIME_UNITS = "seconds since 1970-01-01 00:00:00"
# Snapshot prefix -> variable name, long name, unit.
SNAPSHOT_VARIABLES = {
    "df0": ("depth", "water depth", "m"),
    "dfz": ("water_level", "water surface level", "m"),
    "uu0": ("x_velocity", "x velocity, mean of the two x faces of the cell", "m s-1"),
    "vv0": ("y_velocity", "y velocity, mean of the two y faces of the cell", "m s-1"),
    "rai": ("rain", "rain since the start of the run", "mm"),
    "dur": ("flood_duration", "flood duration up to the snapshot", "d"),
    "max": ("peak_depth_so_far", "peak depth up to the snapshot", "m"),
    "u00": ("x_velocity_east_face", "x velocity on the east face of the cell", "m s-1"),
    "v00": ("y_velocity_north_face", "y velocity on the north face of the cell", "m s-1"),
}
# End-of-run grid key -> variable name, long name, unit, factor to that unit from the file's
# (None: the run's time unit, converted to seconds).
END_VARIABLES = {
    "peak_depth": ("peak_depth", "peak depth over the run (FOR080.DAT)", "m", 1.0),
    "time_of_peak": ("time_of_peak", "time of peak (FOR085.DAT)", "s", None),
    "flood_front_time": ("flood_front_time", "flood-front time (FOR090.DAT)", "s", None),
    "max_depth": ("max_depth", "peak depth over every step", "m", 1.0),
    "max_speed": ("max_speed", "peak speed over every step", "m s-1", 1.0),
    "max_hazard": ("max_hazard", "peak of depth x (speed + 0.5)", "m2 s-1", 1.0),
    "time_of_max_depth": ("time_of_max_depth", "time of the peak depth", "s", 1.0),
}


def _text(target, name, value):
    target.CreateAttribute(name, [], gdal.ExtendedDataType.CreateString()).Write(str(value))


def _coordinate(group, dimension, name, values, attributes):
    array = group.CreateMDArray(name, [dimension], gdal.ExtendedDataType.Create(gdal.GDT_Float64))
    array.Write(numpy.asarray(values, dtype=numpy.float64))
    for key, value in attributes:
        _text(array, key, value)


def write_netcdf(path, placement, inside, crs_wkt, title, times_s, snapshots, end_grids):
    """Writes the file.

    `snapshots`: {prefix: [values of each time in `times_s`]}; `end_grids`: list of
    (key, values in the file's unit, seconds per that unit for times)."""
    srs = None
    if crs_wkt:
        srs = osr.SpatialReference()
        srs.ImportFromWkt(crs_wkt)
    try:
        dataset = gdal.GetDriverByName("netCDF").CreateMultiDimensional(path, [],
                                                                        ["FORMAT=NC4"])
        root = dataset.GetRootGroup()
        _text(root, "Conventions", "CF-1.8")
        _text(root, "title", title)
        _text(root, "source", "sheetflow run, converted by floodreport")
        _text(root, "comment", "time counts the simulated seconds from the start of the run; "
                               "its reference date is nominal")
        rows, cols = inside.shape
        y_dim = root.CreateDimension("y", "HORIZONTAL_Y", None, rows)
        x_dim = root.CreateDimension("x", "HORIZONTAL_X", None, cols)
        top = placement.yllcorner + rows * placement.cell_dy
        _coordinate(root, y_dim, "y", top - (numpy.arange(rows) + 0.5) * placement.cell_dy,
                    (("standard_name", "projection_y_coordinate"), ("long_name",
                     "y coordinate of projection"), ("units", "m"), ("axis", "Y")))
        _coordinate(root, x_dim, "x",
                    placement.xllcorner + (numpy.arange(cols) + 0.5) * placement.cell_dx,
                    (("standard_name", "projection_x_coordinate"), ("long_name",
                     "x coordinate of projection"), ("units", "m"), ("axis", "X")))
        dims = [y_dim, x_dim]
        if times_s:
            time_dim = root.CreateDimension("time", "TEMPORAL", None, len(times_s))
            _coordinate(root, time_dim, "time", times_s,
                        (("standard_name", "time"), ("long_name", "simulated time"),
                         ("units", TIME_UNITS), ("calendar", "standard"), ("axis", "T")))
            for prefix, slices in snapshots.items():
                name, long_name, unit = SNAPSHOT_VARIABLES[prefix]
                data = numpy.stack([_filled(v, inside) for v in slices])
                _variable(root, name, [time_dim] + dims, data, long_name, unit, srs)
        for key, values, to_unit in end_grids:
            name, long_name, unit, _ = END_VARIABLES[key]
            data = _filled(values * to_unit, inside)
            _variable(root, name, dims, data, long_name, unit, srs)
        dataset = None
    except RuntimeError as error:
        raise ReportError(f"{path}: cannot write the NetCDF file: {error}") from None


def _filled(values, inside):
    return numpy.where(inside & numpy.isfinite(values), values, NODATA).astype(numpy.float32)


def _variable(root, name, dims, data, long_name, unit, srs):
    array = root.CreateMDArray(name, dims, gdal.ExtendedDataType.Create(gdal.GDT_Float32),
                               ["COMPRESS=DEFLATE"])
    array.SetNoDataValueDouble(NODATA)
    if srs is not None:
        array.SetSpatialRef(srs)
    _text(array, "long_name", long_name)
    _text(array, "units", unit)
    array.Write(data)
