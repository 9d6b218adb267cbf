"""index.html: one self-contained page (styles inline, images as data URIs, no script and
no link to any other file), every text from the run escaped."""
import base64
import html as html_module
import re
from dataclasses import dataclass, field

from .errors import ReportError
from .text_safety import escape_controls


class html:
    """html.escape that also writes control characters as \\xNN: text from the run's files
    may hold any byte."""

    @staticmethod
    def escape(text):
        return html_module.escape(escape_controls(text))

STYLE = """
body { font-family: sans-serif; margin: 1.5em auto; max-width: 72em; padding: 0 1em;
       color: #222; }
p, li, figcaption { max-width: 60em; }
table { border-collapse: collapse; margin-bottom: 1.5em; max-width: 100%; }
td, th { border: 1px solid #bbb; padding: 0.25em 0.6em; text-align: left; vertical-align: top;
         overflow-wrap: break-word; }
td.long { overflow-wrap: anywhere; }
th { background: #eee; }
td.number { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
table.wide { font-size: 0.85em; }
.scroll { max-height: 22em; overflow-y: auto; margin-bottom: 1.5em; }
.scroll table { margin-bottom: 0; }
.scroll th { position: sticky; top: 0; }
.latest { display: flex; flex-direction: column-reverse; }
figure { margin: 1em 0 2em 0; }
figcaption { font-size: 0.9em; color: #555; }
img { max-width: 100%; border: 1px solid #ddd; }
.warning { color: #8a4b00; }
.note { font-size: 0.9em; color: #555; }
code { background: #f4f4f4; padding: 0 0.2em; }
"""
# Tables with more columns than this are set in a smaller type.
WIDE_TABLE_COLUMNS = 5
# Text cells may wrap after these characters (file and column names such as
# "rain150_wide_break" or "file:break1.dat"); a cell that still holds a run of more than
# LONG_WORD characters without a break may be broken anywhere, so that nothing widens its
# column past the page.
BREAK_AFTER = re.compile(r"([_/:.,;=]+)")
LONG_WORD = 24


def _breakable(text, wide=True):
    """Escaped text with a line-break opportunity after each BREAK_AFTER character (in a
    wide table), and whether a run without one remains longer than LONG_WORD."""
    pieces = BREAK_AFTER.split(str(text)) if wide else [str(text)]
    escaped = "".join(html.escape(p) + ("<wbr>" if BREAK_AFTER.fullmatch(p) else "")
                      for p in pieces if p)
    long = any(len(word) > LONG_WORD for p in pieces for word in p.split())
    return escaped, long


@dataclass
class Table:
    heading: str
    header: tuple
    rows: list
    note: str = ""
    numeric: tuple = ()        # indices of the columns that hold numbers
    scroll: bool = False       # a long table kept to a box of its own
    latest: bool = False       # the box opens on its last rows (the end of the run)


@dataclass
class Page:
    title: str
    summary: list = field(default_factory=list)     # (label, value)
    balance: Table = None
    maps: list = field(default_factory=list)        # (caption, PNG path)
    plots: list = field(default_factory=list)       # (caption, PNG path)
    geotiffs: list = field(default_factory=list)    # (file name, what it holds, unit)
    warnings: list = field(default_factory=list)
    inputs: list = field(default_factory=list)      # (role, file name, size in bytes or None)
    tables: list = field(default_factory=list)      # Table
    files_written: list = field(default_factory=list)
    not_shown: list = field(default_factory=list)   # outputs left out, with the reason


def data_uri(png_path):
    try:
        with open(png_path, "rb") as handle:
            encoded = base64.b64encode(handle.read()).decode("ascii")
    except OSError as error:
        raise ReportError(f"{png_path}: cannot open: {error.strerror}") from None
    return f"data:image/png;base64,{encoded}"


def _table(header, rows, numeric=(), wide=None):
    if wide is None:
        wide = len(header) > WIDE_TABLE_COLUMNS
    out = ['<table class="wide">' if wide else "<table>"]
    if header:
        # Column names such as "peak_depth_m" may wrap after their underscores.
        out.append("<thead><tr>" + "".join(f"<th>{_breakable(h, wide)[0]}</th>" for h in header)
                   + "</tr></thead>")
    out.append("<tbody>")
    for row in rows:
        cells = []
        for column, value in enumerate(row):
            if column in numeric:
                cells.append(f'<td class="number">{html.escape(str(value))}</td>')
                continue
            text, long = _breakable(value, wide)
            cells.append(f'<td class="long">{text}</td>' if long else f"<td>{text}</td>")
        out.append("<tr>" + "".join(cells) + "</tr>")
    out.append("</tbody></table>")
    return "\n".join(out)


def _table_section(table):
    parts = [f"<h2>{html.escape(table.heading)}</h2>"]
    if table.note:
        parts.append(f'<p class="note">{html.escape(table.note)}</p>')
    body = _table(table.header, table.rows, table.numeric)
    # A box laid out from its end opens scrolled to its last rows, without a script.
    box = "scroll latest" if table.latest else "scroll"
    parts.append(f'<div class="{box}">{body}</div>' if table.scroll else body)
    return parts


def _figures(entries):
    out = []
    for caption, png in entries:
        text = html.escape(caption)
        out.append(f'<figure><img src="{data_uri(png)}" alt="{text}">'
                   f"<figcaption>{text}</figcaption></figure>")
    return "\n".join(out)


def render(page):
    """The page: the warnings and the volume balance first, on the first screen, then the
    summary, the maps and the rest."""
    parts = ["<!DOCTYPE html>", '<html lang="en">', "<head>", '<meta charset="utf-8">',
             '<meta name="viewport" content="width=device-width, initial-scale=1">',
             f"<title>{html.escape(page.title)}</title>", f"<style>{STYLE}</style>", "</head>",
             "<body>", f"<h1>{html.escape(page.title)}</h1>"]
    parts.append(f"<h2>Warnings ({len(page.warnings)})</h2>")
    if page.warnings:
        parts.append("<ul>" + "".join(f'<li class="warning">{html.escape(w)}</li>'
                                      for w in page.warnings) + "</ul>")
    else:
        parts.append("<p>None.</p>")
    if page.balance is not None:
        parts += _table_section(page.balance)
    if page.summary:
        parts += ["<h2>Run summary</h2>", _table(("quantity", "value"), page.summary)]
    if page.maps:
        parts += ["<h2>Maps</h2>", _figures(page.maps)]
    if page.not_shown:
        parts += ["<p class=\"note\">Not shown: " + "; ".join(html.escape(n)
                                                             for n in page.not_shown) + ".</p>"]
    if page.plots:
        parts += ["<h2>Plots</h2>", _figures(page.plots)]
    for table in page.tables:
        parts += _table_section(table)
    if page.geotiffs:
        parts += ["<h2>Files for GIS</h2>",
                  "<p>In the folder of this page; they open in QGIS or with gdalinfo.</p>",
                  _table(("file", "content", "unit"), page.geotiffs)]
    if page.files_written:
        parts += ["<h2>Files the run wrote</h2>",
                  "<p>" + ", ".join(html.escape(f) for f in page.files_written) + "</p>"]
    if page.inputs:
        rows = [(role, name, "missing" if size is None else f"{size} bytes")
                for role, name, size in page.inputs]
        parts += ["<h2>Inputs used</h2>", _table(("role", "file", "size"), rows)]
    parts += ["</body>", "</html>", ""]
    return "\n".join(parts)


def write_page(path, page):
    try:
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(render(page))
    except OSError as error:
        raise ReportError(f"{path}: cannot write: {error.strerror}") from None
