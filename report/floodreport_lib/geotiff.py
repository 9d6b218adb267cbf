"""GeoTIFF output through GDAL: 32-bit reals, deflate, tiled, no-data -9999 outside the
model area, the coordinate system written when one is known."""
import math

import numpy
from osgeo import gdal

from .errors import ReportError
from .georef import NODATA

gdal.UseExceptions()
CREATION_OPTIONS = ["COMPRESS=DEFLATE", "TILED=YES"]


def write_geotiff(path, values, inside, placement, crs_wkt, description, unit, source):
    """Writes `values` (row 0 north) with every cell outside `inside` set to no-data.

    Cells inside the model area whose value overflowed its text field (NaN) are no-data too."""
    data = numpy.where(inside & numpy.isfinite(values), values, NODATA).astype(numpy.float32)
    rows, cols = data.shape
    transform = placement.geotransform()
    if not all(math.isfinite(v) for v in transform):
        raise ReportError(f"{path}: cannot place the GeoTIFF: its geotransform {transform} is "
                          "not finite")
    try:
        dataset = gdal.GetDriverByName("GTiff").Create(path, cols, rows, 1, gdal.GDT_Float32,
                                                       CREATION_OPTIONS)
        dataset.SetGeoTransform(placement.geotransform())
        if crs_wkt:
            dataset.SetProjection(crs_wkt)
        dataset.SetMetadataItem("SOURCE_FILE", source)
        band = dataset.GetRasterBand(1)
        band.SetNoDataValue(NODATA)
        band.SetDescription(description)
        band.SetUnitType(unit)
        band.WriteArray(data)
        band.FlushCache()
        dataset.FlushCache()
        dataset = None
    except RuntimeError as error:
        raise ReportError(f"{path}: cannot write the GeoTIFF: {error}") from None
