"""Record layouts such as "(/, A2, I6, 3I8)" for the suite's Python programs.

The layouts themselves are the programs' own: the headers recordio/input_layouts.h (records
that one program writes and another reads) and recordio/output_layouts.h (records sheetflow
writes and floodreport reads), which the build copies beside this module. load_layouts()
takes them from there, so that a script writes and reads exactly what the programs read and
write. Each layout in those headers stays on one line of the form
    inline constexpr LayoutLiteral name = "(layout)";

A layout text is parsed into a tree: groups with their repeat count, data descriptors (A, I,
F, E with width and decimals), "/" (the next record), nX ("skip"), Tn ("column") and quoted
text ("text"); a scale factor (1P) is accepted and left out. When values outlast a layout,
reading or writing goes on in a new record from its last top-level group (its `reversion`),
so "(A2, (T3, I6, 9I8))" takes a tag and then ten values a record.
"""
import glob
import os
import re

_TOKEN = re.compile(r"\s*(?:(?P<open>\d*\()|(?P<close>\))|(?P<comma>,)|(?P<slash>/)"
                    r"|'(?P<text>[^']*)'|(?P<desc>\d*[AIFE]\d+(?:\.\d+)?|\d+X|T\d+|-?\d+P))")
_DESCRIPTOR = re.compile(r"(?P<repeat>\d*)(?P<kind>[AIFE])(?P<width>\d+)(?:\.(?P<digits>\d+))?")
# A declaration at the start of its line (the headers' comments show the form indented).
_CATALOGUE_LINE = re.compile(r'^inline constexpr LayoutLiteral (\w+) = "([^"]*)";', re.MULTILINE)
_HERE = os.path.dirname(os.path.abspath(__file__))


class LayoutCatalogueError(Exception):
    """The layout headers cannot be read or hold no layout."""


class Group:
    """A parenthesised list of descriptors with its repeat count."""

    def __init__(self, repeat):
        self.repeat = repeat
        self.items = []


class Field:
    """A data descriptor: A, I, F or E with its width and decimals."""

    def __init__(self, kind, width, digits):
        self.kind = kind
        self.width = width
        self.digits = digits

    def name(self):
        if self.kind in "FE":
            return f"{self.kind}{self.width}.{self.digits}"
        return f"{self.kind}{self.width}"


class Layout:
    """A record layout parsed from its text, e.g. Layout("(/, A2, I6, 3I8)")."""

    def __init__(self, text):
        self.text = text
        self.root = Group(1)
        stack = [self.root]
        for match in _TOKEN.finditer(text):
            if match.group("open") is not None:
                group = Group(int(match.group("open")[:-1] or 1))
                stack[-1].items.append(group)
                stack.append(group)
            elif match.group("close") is not None:
                stack.pop()
            elif match.group("slash") is not None:
                stack[-1].items.append("/")
            elif match.group("text") is not None:
                stack[-1].items.append(("text", match.group("text")))
            elif match.group("desc") is not None:
                stack[-1].items.extend(_descriptor_items(match.group("desc")))
        if len(stack) != 1 or len(self.root.items) != 1:
            raise ValueError(f"unbalanced layout {text!r}")
        self.root = self.root.items[0]
        groups = [item for item in self.root.items if isinstance(item, Group)]
        # Reversion resumes at the last top-level group, or at the start without one.
        self.reversion = groups[-1] if groups else Group(1)
        if not groups:
            self.reversion.items = self.root.items


def _descriptor_items(text):
    if text.endswith("X"):
        return [("skip", int(text[:-1]))]
    if text.startswith("T"):
        return [("column", int(text[1:]))]
    if text.endswith("P"):
        return []
    match = _DESCRIPTOR.fullmatch(text)
    digits = int(match.group("digits") or 0)
    field = Field(match.group("kind"), int(match.group("width")), digits)
    return [field] * int(match.group("repeat") or 1)


def catalogue_paths(folder=_HERE):
    """The layout headers beside this module, in name order."""
    return sorted(glob.glob(os.path.join(folder, "*_layouts.h")))


def load_layouts(paths=None):
    """Every layout of the headers by name, e.g. layouts["run_control_R1"]."""
    paths = catalogue_paths() if paths is None else paths
    found = {}
    for path in paths:
        try:
            with open(path, encoding="utf-8") as handle:
                text = handle.read()
        except OSError as error:
            raise LayoutCatalogueError(
                f"{path}: cannot read the record layouts: {error.strerror}") from None
        for name, layout in _CATALOGUE_LINE.findall(text):
            if name in found:
                raise LayoutCatalogueError(f"{path}: the layout {name} is named twice")
            found[name] = Layout(layout)
    if not found:
        raise LayoutCatalogueError(f"{', '.join(paths) or _HERE}: holds no record layout")
    return found
