"""Time series the simulator writes at every report time: the volume balance "FOR100.DAT"
(F8.3, 4F15.2) and the station files (a header record, then F8.3, 2F10.5). Times are in the
run's time unit; volumes in cubic metres; levels in metres.
"""
import math
from dataclasses import dataclass

from .errors import ReportError
from .records import RecordFile, load_layouts
from .text_safety import finite_as_float32, shown

_LAYOUTS = load_layouts()
VOLUME_RECORD = _LAYOUTS["volume_balance"]
STATION_RECORD = _LAYOUTS["station_record"]
STATION_HEADER = _LAYOUTS["station_header"]


@dataclass
class VolumeBalance:
    time: list
    inflow: list
    stored: list
    outflow: list
    pumped: list


@dataclass
class StationSeries:
    name: str
    time: list
    ground: list
    stage: list


def _all_records(records, layout, count):
    """Reads every remaining record with `layout`; a field of asterisks becomes NaN.

    The simulator writes every field of these records at its full width, so a shorter record
    is one cut short (a file cut off in the middle of its last line): its missing columns
    would read as zeros, and it is refused instead (after its fields, so that a value that
    does not read is the one named)."""
    width = sum(field.width for field in layout.root.items[:count])
    rows = []
    while not records.at_end():
        line_index = records.next_line
        line = records.lines[line_index]
        if not line.strip():
            records.next_line += 1
            continue
        if "*" in line:
            rows.append(_with_overflows(records, layout, count))
        else:
            rows.append(records.read(layout, count))
        if len(line) < width:
            raise ReportError(f"{records.label} line {line_index + 1}: the record holds "
                              f"{len(line)} columns where {layout.text} writes {width}: "
                              f"it is cut short, got {shown(line.strip())}")
        _check_finite(records, line_index, rows[-1])
    return rows


def _check_finite(records, line_index, values):
    """A time or volume beyond a 32-bit real is no figure the simulator writes (it writes
    asterisks): the file is damaged."""
    for number, value in enumerate(values, start=1):
        if not math.isnan(value) and not finite_as_float32(value):
            raise ReportError(f"{records.label} line {line_index + 1} value {number}: expected "
                              f"a finite number within +-3.4e38, got {shown(f'{value:g}')}")


def _with_overflows(records, layout, count):
    """Reads a record holding asterisk fields: those fields are blanked, read and set NaN."""
    line = records.lines[records.next_line]
    widths = [field.width for field in layout.root.items][:count]
    overflowed = []
    clean = ""
    for width in widths:
        text = line[len(clean):len(clean) + width].ljust(width)
        overflowed.append("*" in text)
        clean += " " * width if "*" in text else text
    records.lines[records.next_line] = clean
    values = records.read(layout, count)
    return [math.nan if bad else value for bad, value in zip(overflowed, values)]


def read_volume_balance(path, label):
    rows = _all_records(RecordFile(path, label), VOLUME_RECORD, 5)
    columns = list(zip(*rows)) if rows else [[], [], [], [], []]
    return VolumeBalance(*[list(c) for c in columns])


def read_station(path, label):
    records = RecordFile(path, label)
    records.read(STATION_HEADER, 1, "the header record")
    rows = _all_records(records, STATION_RECORD, 3)
    columns = list(zip(*rows)) if rows else [[], [], []]
    return StationSeries(label, *[list(c) for c in columns])
