"""The model grid from the terrain: any raster GDAL opens, averaged onto square cells of the
model cell size, with the active area, a no-data margin on the north and east edges (the
sweeps leave out valid cells of the last row and column), and polygon layers rasterised onto
the same cells."""
import math

import numpy
from osgeo import gdal, ogr, osr

from .errors import CaseError

gdal.UseExceptions()
NODATA = -9999.0
MAX_CELLS = 1500  # gridprep's largest raster side without --large


class ModelGrid:
    """Cells of side `cell` from (xll, yll); row 0 of the arrays is the northern row."""

    def __init__(self, xll, yll, cell, ncols, nrows, srs):
        self.xll, self.yll, self.cell = xll, yll, cell
        self.ncols, self.nrows = ncols, nrows
        self.srs = srs

    def geotransform(self):
        return (self.xll, self.cell, 0.0, self.yll + self.nrows * self.cell, 0.0, -self.cell)

    def contains(self, x, y):
        """Whether (x, y) lies on the terrain (the margin cells left out)."""
        return (self.xll <= x <= self.xll + (self.ncols - 1) * self.cell
                and self.yll <= y <= self.yll + (self.nrows - 1) * self.cell)

    def cell_of(self, x, y):
        """Column I and row J (from 1, J from the south) of the cell holding (x, y)."""
        return (int(math.floor((x - self.xll) / self.cell)) + 1,
                int(math.floor((y - self.yll) / self.cell)) + 1)

    def memory_raster(self, dtype=gdal.GDT_Float64, fill=0.0):
        raster = gdal.GetDriverByName("MEM").Create("", self.ncols, self.nrows, 1, dtype)
        raster.SetGeoTransform(self.geotransform())
        raster.SetProjection(self.srs.ExportToWkt())
        raster.GetRasterBand(1).Fill(fill)
        return raster


def parse_crs(text, where):
    srs = osr.SpatialReference()
    srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    try:
        srs.SetFromUserInput(text)
    except RuntimeError:
        raise CaseError(f"{where}: not a coordinate system GDAL knows, got \"{text}\"") from None
    if not srs.IsProjected():
        raise CaseError(f"{where}: expected a projected coordinate system in metres, got "
                        f"\"{text}\"")
    return srs


def open_terrain(path, crs_text, crs_where, cell, label):
    """The terrain raster, its coordinate system and the model grid over it (margin included)."""
    try:
        raster = gdal.Open(path)
    except RuntimeError as error:
        raise CaseError(f"{label}: cannot open it as a raster ({error})") from None
    gt = raster.GetGeoTransform(can_return_null=True)
    if gt is None or gt[2] != 0.0 or gt[4] != 0.0 or gt[5] >= 0.0:
        raise CaseError(f"{label}: expected a north-up raster with a geotransform, got "
                        f"\"{gt}\"")
    srs = None
    own = raster.GetSpatialRef()
    if crs_text is not None:
        srs = parse_crs(crs_text, crs_where)
        if own is not None and not own.IsSame(srs):
            raise CaseError(f"{label}: in another coordinate system than the case file names, got "
                            f"\"{own.GetName()}\" (the case file says \"{crs_text}\")")
    elif own is None:
        raise CaseError(f"{label}: has no coordinate system; name it with crs in [terrain]")
    else:
        srs = own.Clone()
        srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
        if not srs.IsProjected():
            raise CaseError(f"{label}: expected a projected coordinate system in metres, got "
                            f"\"{srs.GetName()}\"")
    width = raster.RasterXSize * gt[1]
    height = raster.RasterYSize * -gt[5]
    ncols = int(math.floor(width / cell + 1e-9))
    nrows = int(math.floor(height / cell + 1e-9))
    if ncols < 2 or nrows < 2:
        raise CaseError(f"{label}: the terrain of {width:g} x {height:g} m holds fewer than 2 x 2 "
                        f"cells of {cell:g} m")
    if ncols + 1 > MAX_CELLS or nrows + 1 > MAX_CELLS:
        raise CaseError(f"{label}: {ncols} x {nrows} cells of {cell:g} m are more than gridprep "
                        f"takes ({MAX_CELLS - 1} x {MAX_CELLS - 1} with the margin); choose a "
                        f"larger cell_size")
    top = gt[3]
    yll = top - nrows * cell
    # One no-data column beyond the east edge and one row beyond the north edge.
    grid = ModelGrid(gt[0], yll, cell, ncols + 1, nrows + 1, srs)
    return raster, grid


def ground_levels(raster, grid, label):
    """Ground of every model cell (northern row first): the mean of the terrain's valid cells
    in it, NODATA where it holds none and in the margin. A raster whose header opens but whose
    cells cannot be read (a file cut short) is refused naming it and what GDAL found."""
    inner = ModelGrid(grid.xll, grid.yll, grid.cell, grid.ncols - 1, grid.nrows - 1, grid.srs)
    band = raster.GetRasterBand(1)
    source_nodata = band.GetNoDataValue()
    x0, y0 = inner.xll, inner.yll
    try:
        warped = gdal.Warp("", raster, format="MEM", outputBounds=(
            x0, y0, x0 + inner.ncols * inner.cell, y0 + inner.nrows * inner.cell),
            xRes=inner.cell, yRes=inner.cell, resampleAlg="average",
            outputType=gdal.GDT_Float64, srcNodata=source_nodata, dstNodata=NODATA)
        values = warped.GetRasterBand(1).ReadAsArray().astype(numpy.float64)
    except RuntimeError as error:
        raise CaseError(f"{label}: cannot read its cells ({error})") from None
    values[~numpy.isfinite(values)] = NODATA
    ground = numpy.full((grid.nrows, grid.ncols), NODATA)
    ground[1:, :-1] = values
    return ground


def rasterise(grid, layer, values=None, all_touched=False):
    """Burns the features of `layer` (a vectors.Layer) onto the model cells by their centres:
    `values` per feature (same order), or 1. Returns the array (northern row first), NaN where
    no feature lies."""
    target = grid.memory_raster(fill=numpy.nan)
    memory = ogr.GetDriverByName("Memory").CreateDataSource("")
    burn = memory.CreateLayer("burn", grid.srs, ogr.wkbUnknown)
    burn.CreateField(ogr.FieldDefn("value", ogr.OFTReal))
    for k, feature in enumerate(layer.features):
        out = ogr.Feature(burn.GetLayerDefn())
        out.SetField("value", 1.0 if values is None else float(values[k]))
        out.SetGeometry(feature.geometry)
        burn.CreateFeature(out)
    options = ["ATTRIBUTE=value"] + (["ALL_TOUCHED=TRUE"] if all_touched else [])
    gdal.RasterizeLayer(target, [1], burn, options=options)
    return target.GetRasterBand(1).ReadAsArray()
