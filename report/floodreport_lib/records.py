"""Fixed-column records read with layouts such as "(A2, (T3, I6, 9I8))".

The layouts and their parser come from recordio (record_layouts.py and the layout headers,
copied beside this package by the build). A layout is parsed once into a tree of descriptors
and applied to the lines of a text file as the simulator writes and reads them: a data
descriptor takes the next value, "/" moves to the next record, and when the layout ends with
values still to read, reading resumes on a new record at the last top-level group (so
"(A2, (T3, I6, 9I8))" reads a tag and then ten values per record, continuation records
starting in column 3).
"""
import math
import re

from .errors import ReportError
from .record_layouts import Field, Group, LayoutCatalogueError
from .record_layouts import Layout  # noqa: F401  (the package's readers take it from here)
from .record_layouts import load_layouts as _load_catalogue
from .text_safety import shown

_INTEGER = re.compile(r"[+-]?\d+")
_REAL = re.compile(r"(?P<sign>[+-]?)(?P<whole>\d*)(?:\.(?P<fraction>\d*))?"
                   r"(?:[EeDd](?P<exponent>[+-]?\d+))?")


def load_layouts():
    """The suite's record layouts by name, e.g. load_layouts()["run_control_R1"]."""
    try:
        return _load_catalogue()
    except LayoutCatalogueError as error:
        raise ReportError(str(error)) from None


class _Full(Exception):
    """Raised at the first data descriptor met after the last value has been read."""


class RecordFile:
    """The lines of one text file and a position, read record by record."""

    def __init__(self, path, label=None):
        self.label = label or str(path)
        try:
            with open(path, "rb") as handle:
                data = handle.read()
        except OSError as error:
            raise ReportError(f"{self.label}: cannot open: {error.strerror}") from None
        text = data.decode("latin-1")
        self.lines = [line[:-1] if line.endswith("\r") else line for line in text.split("\n")]
        if self.lines and self.lines[-1] == "":
            self.lines.pop()
        self.next_line = 0

    def at_end(self):
        return self.next_line >= len(self.lines)

    def take_line(self, purpose="a record"):
        if self.at_end():
            raise ReportError(f"{self.label}: ends at line {len(self.lines)} before {purpose}")
        line = self.lines[self.next_line]
        self.next_line += 1
        return line

    def read(self, layout, count, purpose=None):
        """Reads `count` values with `layout` and returns them as a list."""
        reader = _LayoutReader(self, layout, count, purpose or layout.text)
        return reader.run()


class _LayoutReader:
    def __init__(self, records, layout, count, purpose):
        self.records = records
        self.layout = layout
        self.count = count
        self.purpose = purpose
        self.values = []
        self.line = ""
        self.line_number = 0
        self.column = 0

    def run(self):
        self._next_record()
        try:
            self._walk(self.layout.root)
            while len(self.values) < self.count:
                before = len(self.values)
                self._next_record()
                self._walk(self.layout.reversion)
                if len(self.values) == before:
                    raise ValueError(f"layout {self.layout.text!r} reads no value")
        except _Full:
            pass
        return self.values

    def _next_record(self):
        self.line = self.records.take_line(self.purpose)
        self.line_number = self.records.next_line
        self.column = 0

    def _walk(self, group):
        for _ in range(group.repeat):
            for item in group.items:
                self._apply(item)

    def _apply(self, item):
        if isinstance(item, Group):
            self._walk(item)
        elif isinstance(item, Field):
            if len(self.values) >= self.count:
                raise _Full()
            text = self.line[self.column:self.column + item.width].ljust(item.width)
            self.values.append(self._convert(item, text))
            self.column += item.width
        elif item == "/":
            self._next_record()
        elif item[0] == "skip":
            self.column += item[1]
        elif item[0] == "column":
            self.column = item[1] - 1

    def _convert(self, field, text):
        first = self.column + 1
        where = f"{self.records.label} line {self.line_number} columns {first}-" \
                f"{first + field.width - 1}"
        try:
            value = convert_field(field, text)
        except ValueError:
            raise ReportError(f"{where}: expected a number for {field.name()}, "
                              f"got {shown(text.strip())}") from None
        if isinstance(value, float) and not math.isfinite(value):
            raise ReportError(f"{where}: expected a finite number for {field.name()}, "
                              f"got {shown(text.strip())}")
        return value


def convert_field(field, text):
    """Converts the text of one field by the rules of its descriptor."""
    if field.kind == "A":
        return text
    packed = text.replace(" ", "")
    if field.kind == "I":
        if not packed:
            return 0
        if not _INTEGER.fullmatch(packed):
            raise ValueError(text)
        return int(packed)
    if not packed:
        return 0.0
    match = _REAL.fullmatch(packed)
    if not match or not (match.group("whole") or match.group("fraction")):
        raise ValueError(text)
    exponent = int(match.group("exponent") or 0)
    if match.group("fraction") is None:
        # Without a decimal point the rightmost `digits` digits are the fraction.
        exponent -= field.digits
        value = float(f"{match.group('whole')}e{exponent}")
    else:
        value = float(f"{match.group('whole') or 0}.{match.group('fraction') or 0}e{exponent}")
    return -value if match.group("sign") == "-" else value
