"""index.html: one self-contained page (styles inline, images as data URIs, no script and
no link to any other file), every text from the run escaped."""
import base64
import html as html_module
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
body { font-family: sans-serif; margin: 2em auto; max-width: 60em; color: #222; }
table { border-collapse: collapse; margin-bottom: 1.5em; }
td, th { border: 1px solid #bbb; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }
th { background: #eee; }
figure { margin: 1em 0 2em 0; }
figcaption { font-size: 0.9em; color: #555; }
img { max-width: 100%; border: 1px solid #ddd; }
.warning { color: #8a4b00; }
code { background: #f4f4f4; padding: 0 0.2em; }
"""


@dataclass
class Page:
    title: str
    summary: list = field(default_factory=list)     # (label, value)
    maps: list = field(default_factory=list)        # (caption, PNG path)
    plots: list = field(default_factory=list)       # (caption, PNG path)
    geotiffs: list = field(default_factory=list)    # (file name, what it holds, unit)
    warnings: list = field(default_factory=list)
    inputs: list = field(default_factory=list)      # (role, file name, size in bytes or None)
    tables: list = field(default_factory=list)      # (heading, header row, rows)


def data_uri(png_path):
    try:
        with open(png_path, "rb") as handle:
            encoded = base64.b64encode(handle.read()).decode("ascii")
    except OSError as error:
        raise ReportError(f"{png_path}: cannot open: {error.strerror}") from None
    return f"data:image/png;base64,{encoded}"


def _table(header, rows):
    out = ["<table>"]
    if header:
        out.append("<tr>" + "".join(f"<th>{html.escape(str(h))}</th>" for h in header) + "</tr>")
    for row in rows:
        out.append("<tr>" + "".join(f"<td>{html.escape(str(v))}</td>" for v in row) + "</tr>")
    out.append("</table>")
    return "\n".join(out)


def _figures(entries):
    out = []
    for caption, png in entries:
        text = html.escape(caption)
        out.append(f'<figure><img src="{data_uri(png)}" alt="{text}">'
                   f"<figcaption>{text}</figcaption></figure>")
    return "\n".join(out)


def render(page):
    parts = ["<!DOCTYPE html>", '<html lang="en">', "<head>", '<meta charset="utf-8">',
             f"<title>{html.escape(page.title)}</title>", f"<style>{STYLE}</style>", "</head>",
             "<body>", f"<h1>{html.escape(page.title)}</h1>"]
    if page.summary:
        parts += ["<h2>Run summary</h2>", _table(("quantity", "value"), page.summary)]
    if page.maps:
        parts += ["<h2>Maps</h2>", _figures(page.maps)]
    if page.plots:
        parts += ["<h2>Plots</h2>", _figures(page.plots)]
    for heading, header, rows in page.tables:
        parts += [f"<h2>{html.escape(heading)}</h2>", _table(header, rows)]
    if page.geotiffs:
        parts += ["<h2>GeoTIFFs</h2>",
                  "<p>In the folder of this page; they open in QGIS or with gdalinfo.</p>",
                  _table(("file", "content", "unit"), page.geotiffs)]
    parts.append("<h2>Warnings</h2>")
    if page.warnings:
        parts.append("<ul>" + "".join(f'<li class="warning">{html.escape(w)}</li>'
                                      for w in page.warnings) + "</ul>")
    else:
        parts.append("<p>None.</p>")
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
