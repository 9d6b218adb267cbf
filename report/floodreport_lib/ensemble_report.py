"""The report of an ensemble: the maps that `floodens collect` leaves in DIR/collect/
(peak depth maximum, mean and quantiles, share of scenarios above a depth) and its table of
scenarios, written to DIR/report/."""
import csv
import math
import os
import re

import numpy
from osgeo import gdal

from . import html_page
from .errors import ReportError
from .georef import Placement
from .maps import draw_map
from .run_inputs import MAX_GRID_CELLS
from .text_safety import shown as quoted

gdal.UseExceptions()
COLLECT_FOLDER = "collect"
REPORT_FOLDER = "report"
SCENARIO_TABLE = "scenarios.csv"
TABLE_ROWS_SHOWN = 500
# Map names in the order they are shown, with their caption and colour-bar label.
FIXED_MAPS = (("peak_depth_max.tif", "Largest peak depth of all scenarios", "peak depth (m)"),
              ("peak_depth_mean.tif", "Mean peak depth of the scenarios", "peak depth (m)"))
QUANTILE_MAP = re.compile(r"peak_depth_q(\d{1,2}(?:\.\d+)?)\.tif")
SHARE_MAP = re.compile(r"share_above_(\d+(?:\.\d+)?)m\.tif")


def ensemble_maps(collect_dir):
    """(file name, caption, colour label) of every known map present, in display order."""
    names = sorted(os.listdir(collect_dir))
    maps = [m for m in FIXED_MAPS if m[0] in names]
    quantiles = sorted((float(QUANTILE_MAP.fullmatch(n).group(1)), n)
                       for n in names if QUANTILE_MAP.fullmatch(n))
    maps += [(n, f"Peak depth exceeded in {100 - q:g} % of the scenarios (quantile {q:g} %)",
              "peak depth (m)") for q, n in quantiles]
    shares = sorted((float(SHARE_MAP.fullmatch(n).group(1)), n)
                    for n in names if SHARE_MAP.fullmatch(n))
    maps += [(n, f"Share of scenarios with a peak depth above {t:g} m", "share of scenarios")
             for t, n in shares]
    return maps


def read_geotiff(path):
    """Values (row 0 north), the model area (cells that are not no-data) and the placement."""
    try:
        dataset = gdal.Open(path)
        cells = dataset.RasterXSize * dataset.RasterYSize
        if cells > MAX_GRID_CELLS:
            raise ReportError(f"{path}: expected a map of at most {MAX_GRID_CELLS:,} cells, got "
                              f"{quoted(f'{dataset.RasterXSize} x {dataset.RasterYSize}')}")
        band = dataset.GetRasterBand(1)
        values = band.ReadAsArray().astype(float)
        nodata = band.GetNoDataValue()
        x0, dx, _, y0, _, dy = dataset.GetGeoTransform()
    except RuntimeError as error:
        raise ReportError(f"{path}: cannot read the GeoTIFF: {quoted(error, 200)}") from None
    if not all(numpy.isfinite((x0, dx, y0, dy))) or dx <= 0 or dy >= 0:
        raise ReportError(f"{path}: expected a north-up geotransform of finite numbers, got "
                          f"{quoted((x0, dx, y0, dy))}")
    inside = numpy.ones(values.shape, dtype=bool) if nodata is None else values != nodata
    inside &= numpy.isfinite(values)
    rows, cols = values.shape
    placement = Placement(x0, y0 + rows * dy, dx, -dy, cols, rows)
    return values, inside, placement


def read_scenarios(path):
    try:
        with open(path, newline="", encoding="utf-8") as handle:
            rows = list(csv.reader(handle))
    except OSError as error:
        raise ReportError(f"{path}: cannot open: {error.strerror}") from None
    except (UnicodeDecodeError, csv.Error) as error:
        raise ReportError(f"{path}: expected a CSV table, got: {error}") from None
    if not rows:
        raise ReportError(f"{path}: expected a header row, got an empty file")
    return rows[0], rows[1:]


def _not_finite_cells(header, rows, warnings):
    """The rows with every cell that reads as NaN or an infinity shown as "not finite", and a
    warning for the first such cell of each column."""
    warned = set()
    shown = []
    for number, row in enumerate(rows, start=2):
        cells = list(row)
        for column, cell in enumerate(cells):
            try:
                finite = math.isfinite(float(cell))
            except ValueError:
                continue
            if finite:
                continue
            cells[column] = "not finite"
            if column not in warned:
                warned.add(column)
                name = header[column] if column < len(header) else f"column {column + 1}"
                warnings.append(f"{SCENARIO_TABLE} line {number} {quoted(name)}: "
                                f"{quoted(cell.strip())} is not a finite number; shown as "
                                "\"not finite\"")
        shown.append(cells)
    return shown


def _numeric_columns(rows):
    """Indices of the columns whose every filled cell is a number (right-aligned)."""
    width = max((len(row) for row in rows), default=0)
    numeric = []
    for column in range(width):
        cells = [row[column].strip() for row in rows if column < len(row) and row[column].strip()]
        try:
            [float(c) for c in cells]
        except ValueError:
            continue
        if cells:
            numeric.append(column)
    return tuple(numeric)


def build_ensemble_report(ensemble_dir):
    collect_dir = os.path.join(ensemble_dir, COLLECT_FOLDER)
    if not os.path.isdir(collect_dir):
        raise ReportError(f"{collect_dir}: not a directory; run floodens collect first")
    maps = ensemble_maps(collect_dir)
    table = os.path.join(collect_dir, SCENARIO_TABLE)
    if not maps and not os.path.isfile(table):
        raise ReportError(f"{collect_dir}: holds neither {SCENARIO_TABLE} nor an ensemble map")
    out_dir = os.path.join(ensemble_dir, REPORT_FOLDER)
    try:
        os.makedirs(out_dir, exist_ok=True)
    except OSError as error:
        raise ReportError(f"{out_dir}: cannot create the report folder: {error.strerror}") from None
    ensemble_name = os.path.basename(os.path.abspath(ensemble_dir))
    page = html_page.Page(f"Flood ensemble report: {ensemble_name}")
    for name, caption, colour_label in maps:
        values, inside, placement = read_geotiff(os.path.join(collect_dir, name))
        png = os.path.join(out_dir, os.path.splitext(name)[0] + ".png")
        if name.startswith("share_above_"):
            draw_map(png, values, inside, inside, placement, caption, colour_label, "viridis",
                     limits=(0.0, 1.0))
        else:
            draw_map(png, values, inside, inside, placement, caption, colour_label, "Blues")
        page.maps.append((f"{caption} ({name})", png))
    if os.path.isfile(table):
        header, rows = read_scenarios(table)
        shown = _not_finite_cells(header, rows[:TABLE_ROWS_SHOWN], page.warnings)
        heading = f"Scenarios ({len(rows)})"
        if len(rows) > len(shown):
            page.warnings.append(f"{SCENARIO_TABLE}: only the first {len(shown)} of {len(rows)} "
                                 "scenarios are listed here")
        page.tables.append(html_page.Table(heading, tuple(header), shown,
                                           numeric=_numeric_columns(shown),
                                           scroll=len(shown) > 20))
    else:
        page.warnings.append(f"{SCENARIO_TABLE} is missing from {collect_dir}")
    page.inputs = [("collected output", os.path.join(COLLECT_FOLDER, name),
                    os.path.getsize(os.path.join(collect_dir, name)))
                   for name in sorted(os.listdir(collect_dir))
                   if os.path.isfile(os.path.join(collect_dir, name))]
    index = os.path.join(out_dir, "index.html")
    html_page.write_page(index, page)
    return index, page.warnings
