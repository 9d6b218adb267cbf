"""The simulator's result grids: ASCII rasters (six header lines, then one record of F7.2
fields per row, northern row first) and the text matrices of the end-of-run files
(a header record, then labelled grids written eight F10.3 values per record).

Both readers return a numpy array of shape (nrows, ncols) whose row 0 is the northern row,
the order of a GeoTIFF. A field written as asterisks (a value too wide for it) reads as NaN.
"""
import math
from dataclasses import dataclass

import numpy

from .errors import ReportError
from .records import Layout, RecordFile

HEADER_LABELS = ("ncols", "nrows", "xllcorner", "yllcorner", "cellsize", "NODATA_value")
RASTER_FIELD_WIDTH = 7
RASTER_FIELDS_PER_RECORD = 2500
MATRIX_HEADER = Layout("(1X, 2I7, 2F10.3)")
MATRIX_FIELD_WIDTH = 10
MATRIX_FIELDS_PER_RECORD = 8


@dataclass
class RasterHeader:
    ncols: int
    nrows: int
    xllcorner: float
    yllcorner: float
    cellsize: float
    nodata: int


@dataclass
class Grid:
    """Values of one result grid, row 0 north, and how many fields were asterisks."""
    values: numpy.ndarray
    overflowed: int
    header: RasterHeader = None


def _parse_header(records):
    values = []
    for number, label in enumerate(HEADER_LABELS, start=1):
        line = records.take_line(f"the header line \"{label}\"")
        words = line.split()
        if not words or words[0].lower() != label.lower():
            seen = words[0] if words else ""
            raise ReportError(f"{records.label} line {number}: expected the label \"{label}\", "
                              f"got \"{seen}\"")
        text = words[1] if len(words) > 1 else ""
        try:
            value = float(text) if label in ("xllcorner", "yllcorner", "cellsize") else int(text)
        except ValueError:
            raise ReportError(f"{records.label} line {number}: expected a number for {label}, "
                              f"got \"{text}\"") from None
        values.append(value)
    header = RasterHeader(*values)
    if header.ncols <= 0 or header.nrows <= 0:
        raise ReportError(f"{records.label}: expected a positive grid size, got \"{header.ncols}"
                          f" x {header.nrows}\"")
    return header


def _parse_fields(records, count, width, per_record, what):
    """Reads `count` fields of `width` columns, `per_record` on each record."""
    values = numpy.empty(count)
    overflowed = 0
    taken = 0
    while taken < count:
        line = records.take_line(what)
        number = records.next_line
        fields = min(per_record, count - taken)
        fast = _convert_whole_record(line, fields, width)
        if fast is not None:
            values[taken:taken + fields] = fast
            taken += fields
            continue
        for f in range(fields):
            text = line[f * width:(f + 1) * width]
            if text.strip() and set(text.strip()) == {"*"}:
                values[taken] = math.nan
                overflowed += 1
            else:
                try:
                    values[taken] = float(text) if text.strip() else 0.0
                except ValueError:
                    raise ReportError(
                        f"{records.label} line {number} columns {f * width + 1}-{(f + 1) * width}"
                        f": expected a number, got \"{text.strip()}\"") from None
            taken += 1
    return values, overflowed


def _convert_whole_record(line, fields, width):
    """All fields of a record converted at once, or None when one of them needs the
    field-by-field rules (blank, asterisks, malformed, or a record cut short)."""
    text = line[:fields * width]
    if len(text) < fields * width or "*" in text:
        return None
    try:
        return numpy.frombuffer(text.encode("ascii"), dtype=f"S{width}").astype(float)
    except (ValueError, UnicodeEncodeError):
        return None


def read_ascii_raster(path, label):
    """Reads a raster written by the simulator."""
    records = RecordFile(path, label)
    header = _parse_header(records)
    rows = []
    overflowed = 0
    for row in range(header.nrows):
        values, bad = _parse_fields(records, header.ncols, RASTER_FIELD_WIDTH,
                                    RASTER_FIELDS_PER_RECORD,
                                    f"row {row + 1} of {header.nrows}")
        rows.append(values)
        overflowed += bad
    return Grid(numpy.vstack(rows), overflowed, header)


def read_text_matrix(path, label, ncols, nrows):
    """Reads the second grid of an end-of-run text file: header, label, Z, label, grid.

    The grids are written row by row from the southern row, so the rows are turned over."""
    records = RecordFile(path, label)
    file_ncols, file_nrows = records.read(MATRIX_HEADER, 2, "the header record")
    if (file_ncols, file_nrows) != (ncols, nrows):
        raise ReportError(f"{label} line 1: expected a grid of {ncols} x {nrows} cells, "
                          f"got \"{file_ncols} x {file_nrows}\"")
    count = ncols * nrows
    records.take_line("the label of the first grid")
    _parse_fields(records, count, MATRIX_FIELD_WIDTH, MATRIX_FIELDS_PER_RECORD, "the first grid")
    records.take_line("the label of the second grid")
    values, overflowed = _parse_fields(records, count, MATRIX_FIELD_WIDTH,
                                       MATRIX_FIELDS_PER_RECORD, "the second grid")
    return Grid(values.reshape(nrows, ncols)[::-1].copy(), overflowed)
