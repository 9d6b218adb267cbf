"""Fixed-column records written with the suite's layouts, e.g. "(/, A2, I6, 3I8)".

The layout texts come from recordio/input_layouts.h, the header the programs' readers take
them from (copied beside this package by the build), so a record floodcase writes is a record
the reader expects. The writer follows the reading rules: "/" ends the record (a leading one
leaves a label line, which the caller supplies), nX skips columns, Tn goes to column n, Aw is
text cut or padded to w columns, Iw an integer right-aligned in w columns, and when the values
outlast the layout, writing goes on in a new record from the last top-level group (so
"(A2, (T3, F6.2, 9F8.2))" writes a tag and ten values per record).

A real Fw.d is written with its decimal point, which the reader takes as written: with d
decimals, or with more when d would change the value and the field has room, or with fewer
(down to "123.") when d decimals do not fit. A value that does not fit at all is refused.
"""
import os
import re

from .errors import CaseError

_TOKEN = re.compile(r"\s*(?:(?P<open>\d*\()|(?P<close>\))|(?P<comma>,)|(?P<slash>/)"
                    r"|(?P<desc>\d*[AIF]\d+(?:\.\d+)?|\d+X|T\d+))")
_DESCRIPTOR = re.compile(r"(?P<repeat>\d*)(?P<kind>[AIF])(?P<width>\d+)(?:\.(?P<digits>\d+))?")
_CATALOGUE_LINE = re.compile(r'inline constexpr LayoutLiteral (\w+) = "([^"]*)";')
_CATALOGUE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "input_layouts.h")


class _Group:
    def __init__(self, repeat):
        self.repeat = repeat
        self.items = []


class Layout:
    """A layout text parsed into groups of ("A"|"I"|"F", width, digits), "/", skips, tabs."""

    def __init__(self, text):
        self.text = text
        root = _Group(1)
        stack = [root]
        for match in _TOKEN.finditer(text):
            if match.group("open") is not None:
                group = _Group(int(match.group("open")[:-1] or 1))
                stack[-1].items.append(group)
                stack.append(group)
            elif match.group("close") is not None:
                stack.pop()
            elif match.group("slash") is not None:
                stack[-1].items.append("/")
            elif match.group("desc") is not None:
                stack[-1].items.extend(_descriptor_items(match.group("desc")))
        if len(stack) != 1 or len(root.items) != 1:
            raise ValueError(f"unbalanced layout {text!r}")
        self.root = root.items[0]
        groups = [item for item in self.root.items if isinstance(item, _Group)]
        self.reversion = groups[-1] if groups else self.root


def _descriptor_items(text):
    if text.endswith("X"):
        return [("X", int(text[:-1]))]
    if text.startswith("T"):
        return [("T", int(text[1:]))]
    match = _DESCRIPTOR.fullmatch(text)
    field = (match.group("kind"), int(match.group("width")), int(match.group("digits") or 0))
    return [field] * int(match.group("repeat") or 1)


def load_layouts(path=_CATALOGUE):
    """The layouts of the catalogue by name, e.g. layouts["run_control_R1"]."""
    try:
        with open(path, encoding="utf-8") as handle:
            text = handle.read()
    except OSError as error:
        raise CaseError(f"{path}: cannot read the record layouts: {error.strerror}") from None
    found = {name: Layout(layout) for name, layout in _CATALOGUE_LINE.findall(text)}
    if not found:
        raise CaseError(f"{path}: holds no record layout")
    return found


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
    kind, width, digits = field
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
                if isinstance(item, _Group):
                    self.walk(item)
                elif item == "/":
                    self.records.append(self.line)
                    self.line = ""
                elif item[0] == "X":
                    self.line += " " * item[1]
                elif item[0] == "T":
                    self.line = self.line[:item[1] - 1].ljust(item[1] - 1)
                else:
                    if self.next >= len(self.values):
                        raise StopIteration
                    self.line += _field_text(item, self.values[self.next])
                    self.next += 1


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
