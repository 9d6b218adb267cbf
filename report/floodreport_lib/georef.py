"""Where the model grid lies: the geotransform of its rasters, the model area and the
coordinate system.

The simulator's raster headers hold the corner and cell size truncated to whole metres; the
grid file holds them to the centimetre. The grid file's values are used when they agree with
a raster's header after truncation; otherwise the header is taken as it stands and a
warning says so.
"""
import math
import os
import re
from dataclasses import dataclass

import numpy
from osgeo import osr

from .errors import ReportError
from .text_safety import shown

osr.UseExceptions()
NODATA = -9999.0
EPSG_CODE = re.compile(r"EPSG:(\d{1,6})", re.IGNORECASE)


@dataclass
class Placement:
    """Corner and cell sides of the grid in map units (metres)."""
    xllcorner: float
    yllcorner: float
    cell_dx: float
    cell_dy: float
    ncols: int
    nrows: int

    def geotransform(self):
        top = self.yllcorner + self.nrows * self.cell_dy
        return (self.xllcorner, self.cell_dx, 0.0, top, 0.0, -self.cell_dy)

    def extent(self):
        """(left, right, bottom, top), the extent matplotlib draws an image into."""
        return (self.xllcorner, self.xllcorner + self.ncols * self.cell_dx,
                self.yllcorner, self.yllcorner + self.nrows * self.cell_dy)


def placement_of_grid(grid):
    return Placement(grid.xllcorner, grid.yllcorner, grid.cell_dx, grid.cell_dy, grid.ncols,
                     grid.nrows)


def placement_for_raster(grid, header, label, warnings):
    """The placement of one ASCII raster: the grid file's, refined from the header."""
    if (header.ncols, header.nrows) != (grid.ncols, grid.nrows):
        raise ReportError(f"{label}: expected a grid of {grid.ncols} x {grid.nrows} cells as in "
                          f"the grid file, got {shown(f'{header.ncols} x {header.nrows}')}")
    fine = placement_of_grid(grid)
    agrees = (math.trunc(fine.xllcorner) == header.xllcorner
              and math.trunc(fine.yllcorner) == header.yllcorner
              and math.trunc(fine.cell_dx) == header.cellsize)
    if agrees or (header.xllcorner, header.yllcorner, header.cellsize) == (
            fine.xllcorner, fine.yllcorner, fine.cell_dx):
        return fine
    warnings.append(f"{label}: corner ({header.xllcorner:.2f}, {header.yllcorner:.2f}) and cell "
                    f"size {header.cellsize:g} differ from the grid file's "
                    f"({fine.xllcorner:.2f}, {fine.yllcorner:.2f}) and {fine.cell_dx:g}; the "
                    "raster's header is used")
    return Placement(header.xllcorner, header.yllcorner, header.cellsize, header.cellsize,
                     header.ncols, header.nrows)


def model_area(grid):
    """A boolean array (row 0 north) that is true on every cell of a row run."""
    mask = numpy.zeros((grid.nrows, grid.ncols), dtype=bool)
    for J, first, last in grid.row_runs:
        mask[grid.nrows - J, first - 1:last] = True
    return mask


def coordinate_system(crs_option, run_dir, grid_name):
    """The coordinate system as WKT and where it came from, or (None, reason).

    `--crs EPSG:nnnn` wins over a `.prj` beside the grid file."""
    if crs_option:
        match = EPSG_CODE.fullmatch(crs_option.strip())
        if not match:
            raise ReportError(f"--crs: expected EPSG:nnnn, got {shown(crs_option)}")
        srs = osr.SpatialReference()
        try:
            srs.ImportFromEPSG(int(match.group(1)))
        except RuntimeError:
            raise ReportError(f"--crs: unknown coordinate system, got "
                              f"{shown(crs_option)}") from None
        return srs.ExportToWkt(), f"--crs {crs_option}"
    for prj in _prj_candidates(run_dir, grid_name):
        if not os.path.isfile(prj):
            continue
        try:
            with open(prj, encoding="utf-8", errors="replace") as handle:
                text = handle.read().strip()
        except OSError as error:
            raise ReportError(f"{prj}: cannot open: {error.strerror}") from None
        # Only WKT is accepted: a general "user input" parser would also open file names
        # and URLs taken from the file.
        srs = osr.SpatialReference()
        try:
            srs.ImportFromWkt(text)
        except RuntimeError:
            try:
                srs.ImportFromESRI([text])
            except RuntimeError:
                raise ReportError(f"{os.path.basename(prj)}: expected a coordinate system in "
                                  f"WKT, got {shown(text, 40)}") from None
        return srs.ExportToWkt(), os.path.relpath(prj, run_dir)
    return None, "none (no --crs and no .prj beside the grid file)"


def _prj_candidates(run_dir, grid_name):
    path = os.path.join(run_dir, grid_name)
    stem, _ = os.path.splitext(path)
    return [stem + ".prj", path + ".prj"]
