"""Quick-look PNG maps: north up, map coordinates on the axes, a colour bar with its unit
and the outline of the model area drawn along the cell edges."""
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as pyplot  # noqa: E402
import numpy  # noqa: E402
from matplotlib.collections import LineCollection  # noqa: E402
from mpl_toolkits.axes_grid1 import make_axes_locatable  # noqa: E402

from .errors import ReportError  # noqa: E402

FIGURE_INCHES = 7.5
DPI = 110


def outline_segments(inside, placement):
    """Cell edges between a model cell and a cell outside the model (or the grid's edge)."""
    rows, cols = inside.shape
    padded = numpy.pad(inside, 1, constant_values=False)
    segments = []
    top = placement.yllcorner + rows * placement.cell_dy
    for r in range(rows):
        for c in range(cols):
            if not inside[r, c]:
                continue
            x0 = placement.xllcorner + c * placement.cell_dx
            x1 = x0 + placement.cell_dx
            y1 = top - r * placement.cell_dy
            y0 = y1 - placement.cell_dy
            if not padded[r, c + 1]:
                segments.append([(x0, y1), (x1, y1)])   # north edge
            if not padded[r + 2, c + 1]:
                segments.append([(x0, y0), (x1, y0)])   # south edge
            if not padded[r + 1, c]:
                segments.append([(x0, y0), (x0, y1)])   # west edge
            if not padded[r + 1, c + 2]:
                segments.append([(x1, y0), (x1, y1)])   # east edge
    return segments


def draw_map(path, values, shown, inside, placement, title, colour_label, colour_map):
    """Draws `values` where `shown` is true over the model outline and saves a PNG."""
    figure, axes = pyplot.subplots(figsize=(FIGURE_INCHES, FIGURE_INCHES * 0.8))
    try:
        masked = numpy.ma.masked_where(~shown | ~numpy.isfinite(values), values)
        axes.set_facecolor("#f2f2f2")
        image = axes.imshow(masked, extent=placement.extent(), origin="upper",
                            cmap=colour_map, interpolation="nearest")
        if masked.count() == 0:
            axes.text(0.5, 0.5, "no cell to show", transform=axes.transAxes, ha="center")
        axes.add_collection(LineCollection(outline_segments(inside, placement), colors="black",
                                           linewidths=0.8))
        axes.set_aspect("equal")
        axes.ticklabel_format(useOffset=False, style="plain")
        axes.set_xlabel("x (m)")
        axes.set_ylabel("y (m)")
        axes.set_title(f"{title}\n(black line: model outline; north up)", fontsize="medium")
        axes.tick_params(axis="x", labelrotation=30)
        # A colour bar as tall as the map, whatever the map's proportions.
        bar_axes = make_axes_locatable(axes).append_axes("right", size="4%", pad=0.15)
        figure.colorbar(image, cax=bar_axes, label=colour_label)
        figure.tight_layout()
        figure.savefig(path, dpi=DPI)
    except OSError as error:
        raise ReportError(f"{path}: cannot write the map: {error.strerror}") from None
    finally:
        pyplot.close(figure)
