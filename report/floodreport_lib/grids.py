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
from .records import RecordFile, load_layouts
from .text_safety import FLOAT32_MAX, finite_as_float32, shown

HEADER_LABELS = ("ncols", "nrows", "xllcorner", "yllcorner", "cellsize", "NODATA_value")
RASTER_FIELD_WIDTH = 7
RASTER_FIELDS_PER_RECORD = 2500
MATRIX_HEADER = load_layouts()["matrix_header"]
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
    # Values that are not finite 32-bit reals, blanked where the file may hold them
    # (the per-cell maxima of a run that blew up): their count and the first one's place.
    not_finite: int = 0
    first_not_finite: str = ""


def _parse_header(records, nodata_optional=False):
    values = []
    for number, label in enumerate(HEADER_LABELS, start=1):
        if (nodata_optional and label == "NODATA_value" and not records.at_end()
                and not records.lines[records.next_line].lower().startswith("nodata_value")):
            values.append(None)
            continue
        line = records.take_line(f"the header line \"{label}\"")
        words = line.split()
        if not words or words[0].lower() != label.lower():
            seen = words[0] if words else ""
            raise ReportError(f"{records.label} line {number}: expected the label \"{label}\", "
                              f"got {shown(seen)}")
        text = words[1] if len(words) > 1 else ""
        try:
            if label in ("xllcorner", "yllcorner", "cellsize"):
                value = float(text)
                if not math.isfinite(value):
                    raise ValueError(text)
            elif label == "NODATA_value":
                value = float(text)
            else:
                value = int(text)
        except ValueError:
            raise ReportError(f"{records.label} line {number}: expected a finite number for "
                              f"{label}, got {shown(text)}") from None
        values.append(value)
    header = RasterHeader(*values)
    if header.ncols <= 0 or header.nrows <= 0:
        raise ReportError(f"{records.label}: expected a positive grid size, got "
                          f"{shown(f'{header.ncols} x {header.nrows}')}")
    if header.cellsize <= 0:
        raise ReportError(f"{records.label}: expected a positive cellsize, got "
                          f"{shown(header.cellsize)}")
    return header


def _check_size(records, header, expected):
    """The header's size against the grid file's, before any row is allocated."""
    if expected is not None and (header.ncols, header.nrows) != expected:
        raise ReportError(f"{records.label}: expected a grid of {expected[0]} x {expected[1]} "
                          f"cells as in the grid file, got "
                          f"{shown(f'{header.ncols} x {header.nrows}')}")
    rows_left = len(records.lines) - records.next_line
    if rows_left < header.nrows:
        raise ReportError(f"{records.label}: ends at line {len(records.lines)} before row "
                          f"{rows_left + 1} of {header.nrows}")


def _parse_fields(records, count, width, per_record, what):
    """Reads `count` fields of `width` columns, `per_record` on each record.

    A value that is not a finite 32-bit real (text such as "nan" or "1e308", which the
    simulator never writes: it writes asterisks) is refused."""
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
                        f": expected a number, got {shown(text.strip())}") from None
                if not finite_as_float32(values[taken]):
                    raise ReportError(
                        f"{records.label} line {number} columns {f * width + 1}-{(f + 1) * width}"
                        f": expected a finite number within +-3.4e38, got "
                        f"{shown(text.strip())}")
            taken += 1
    return values, overflowed


def _convert_whole_record(line, fields, width):
    """All fields of a record converted at once, or None when one of them needs the
    field-by-field rules (blank, asterisks, malformed, or a record cut short)."""
    text = line[:fields * width]
    if len(text) < fields * width or "*" in text:
        return None
    try:
        values = numpy.frombuffer(text.encode("ascii"), dtype=f"S{width}").astype(float)
    except (ValueError, UnicodeEncodeError):
        return None
    # numpy also reads "nan", "inf" and "1e999"; those are left to the field-by-field rules.
    if not (numpy.abs(values) <= FLOAT32_MAX).all():
        return None
    return values


def read_ascii_raster(path, label, expected_size=None):
    """Reads a raster written by the simulator; `expected_size` (ncols, nrows) is checked
    before anything is allocated."""
    records = RecordFile(path, label)
    header = _parse_header(records)
    _check_size(records, header, expected_size)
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
                          f"got {shown(f'{file_ncols} x {file_nrows}')}")
    count = ncols * nrows
    records.take_line("the label of the first grid")
    _parse_fields(records, count, MATRIX_FIELD_WIDTH, MATRIX_FIELDS_PER_RECORD, "the first grid")
    records.take_line("the label of the second grid")
    values, overflowed = _parse_fields(records, count, MATRIX_FIELD_WIDTH,
                                       MATRIX_FIELDS_PER_RECORD, "the second grid")
    return Grid(values.reshape(nrows, ncols)[::-1].copy(), overflowed)


def read_free_raster(path, label, expected_size):
    """Reads an ESRI ASCII grid whose values are separated by blanks (as the per-cell maxima
    are written, in fields of one width), or, where a row's values run together, in fields
    of the row's length divided by the column count.

    Values equal to the header's NODATA_value read as NaN. A value that is not a finite
    32-bit real (a run that blew up), or a field of asterisks (a value too wide for it), is
    blanked too and counted, so the report can warn."""
    records = RecordFile(path, label)
    header = _parse_header(records, nodata_optional=True)
    _check_size(records, header, expected_size)
    values = numpy.empty((header.nrows, header.ncols))
    not_finite, first = 0, ""
    for row in range(header.nrows):
        line = records.take_line(f"row {row + 1} of {header.nrows}")
        number = records.next_line
        words = line.split()
        length = len(line.rstrip())
        if len(words) != header.ncols and length % header.ncols == 0:
            width = length // header.ncols
            words = [line[i:i + width] for i in range(0, length, width)]
        if len(words) != header.ncols:
            raise ReportError(f"{label} line {number}: expected {header.ncols} values in row "
                              f"{row + 1}, got {len(words)}")
        for col, word in enumerate(words):
            if word.strip() and set(word.strip()) == {"*"}:
                not_finite += 1
                first = first or f"line {number} value {col + 1} ({shown(word.strip())})"
                values[row, col] = math.nan
                continue
            try:
                value = float(word)
            except ValueError:
                raise ReportError(f"{label} line {number} value {col + 1}: expected a number, "
                                  f"got {shown(word.strip())}") from None
            if header.nodata is not None and value == header.nodata:
                value = math.nan
            elif not finite_as_float32(value):
                not_finite += 1
                first = first or f"line {number} value {col + 1} ({shown(word.strip())})"
                value = math.nan
            values[row, col] = value
    return Grid(values, 0, header, not_finite, first)
