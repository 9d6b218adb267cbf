"""Fixed-column records written with the suite's layouts, e.g. "(/, A2, I6, 3I8)".

The layouts and their parser come from recordio (record_layouts.py and the layout headers the
programs' readers take them from, copied beside this package by the build), so a record
floodcase writes is a record the reader expects. The writer follows the reading rules: "/"
ends the record (a leading one leaves a label line, which the caller supplies), nX skips
columns, Tn goes to column n, Aw is text cut or padded to w columns, Iw an integer
right-aligned in w columns, and when the values outlast the layout, writing goes on in a new
record from the last top-level group (so "(A2, (T3, F6.2, 9F8.2))" writes a tag and ten values
per record).

A real Fw.d is written with its decimal point, which the reader takes as written: with d
decimals, or with more when d would change the value and the field has room, or with fewer
(down to "123.") when d decimals do not fit. A value that does not fit at all is refused.
"""
from .errors import CaseError
from .record_layouts import Field, Group, LayoutCatalogueError
from .record_layouts import load_layouts as _load_catalogue


def load_layouts():
    """The layouts of the catalogue by name, e.g. layouts["run_control_R1"]."""
    try:
        return _load_catalogue()
    except LayoutCatalogueError as error:
        raise CaseError(str(error)) from None


def real_text(value, width, digits):
    """A real in `width` columns with its decimal point, as described in the module text."""
    value = float(value)

    def shown(d):
        return f"{value:.{d}f}" + ("." if d == 0 else "")

    if len(shown(digits)) <= width:
        # More decimals only where `digits` would change the value and the field has room.
        best = digits
        for d in range(digits + 1, width):
            if float(shown(best)) == value or len(shown(d)) > width:
                break
            best = d
        return shown(best).rjust(width)
    for d in range(digits - 1, -1, -1):
        if len(shown(d)) <= width:
            return shown(d).rjust(width)
    raise CaseError(f"the value {value:g} does not fit a field of {width} columns")


def _field_text(field, value):
    kind, width, digits = field.kind, field.width, field.digits
    if kind == "A":
        return str(value)[:width].ljust(width)
    if kind == "I":
        text = str(int(value))
        if len(text) > width:
            raise CaseError(f"the value {value} does not fit a field of {width} columns")
        return text.rjust(width)
    return real_text(value, width, digits)


class _Writer:
    def __init__(self, values):
        self.values = list(values)
        self.next = 0
        self.records = []
        self.line = ""

    def walk(self, group):
        for _ in range(group.repeat):
            for item in group.items:
                if isinstance(item, Group):
                    self.walk(item)
                elif isinstance(item, Field):
                    if self.next >= len(self.values):
                        raise StopIteration
                    self.line += _field_text(item, self.values[self.next])
                    self.next += 1
                elif item == "/":
                    self.records.append(self.line)
                    self.line = ""
                elif item[0] == "skip":
                    self.line += " " * item[1]
                elif item[0] == "column":
                    self.line = self.line[:item[1] - 1].ljust(item[1] - 1)
                elif item[0] == "text":
                    self.line += item[1]


def format_records(layout, values):
    """The lines one write statement makes of `values` with `layout` (no line ends)."""
    writer = _Writer(values)
    try:
        writer.walk(layout.root)
        while writer.next < len(writer.values):
            writer.records.append(writer.line)
            writer.line = ""
            writer.walk(layout.reversion)
    except StopIteration:
        pass
    writer.records.append(writer.line.rstrip() if not writer.line.strip() else writer.line)
    return writer.records
