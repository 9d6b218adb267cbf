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
    """Cell edges between a model cell and a cell outside the model (or the grid's edge),
    as an array of segments ((x0, y0), (x1, y1))."""
    rows, cols = inside.shape
    padded = numpy.pad(inside, 1, constant_values=False)
    dx, dy = placement.cell_dx, placement.cell_dy
    top = placement.yllcorner + rows * dy
    segments = []
    # For each side: the neighbour's offset in the padded array and the edge's two corners
    # as (column, row) offsets from the cell's north-west corner.
    sides = (((0, 1), (0, 0), (1, 0)),    # north
             ((2, 1), (0, 1), (1, 1)),    # south
             ((1, 0), (0, 0), (0, 1)),    # west
             ((1, 2), (1, 0), (1, 1)))    # east
    for (dr, dc), start, end in sides:
        neighbour = padded[dr:dr + rows, dc:dc + cols]
        r, c = numpy.nonzero(inside & ~neighbour)
        x0 = placement.xllcorner + (c + start[0]) * dx
        y0 = top - (r + start[1]) * dy
        x1 = placement.xllcorner + (c + end[0]) * dx
        y1 = top - (r + end[1]) * dy
        segments.append(numpy.stack([numpy.stack([x0, y0], axis=1),
                                     numpy.stack([x1, y1], axis=1)], axis=1))
    return numpy.concatenate(segments)


def draw_map(path, values, shown, inside, placement, title, colour_label, colour_map,
             limits=(None, None)):
    """Draws `values` where `shown` is true over the model outline and saves a PNG; the
    colour scale spans `limits` where given, else the values shown."""
    figure, axes = pyplot.subplots(figsize=(FIGURE_INCHES, FIGURE_INCHES * 0.8))
    try:
        masked = numpy.ma.masked_where(~shown | ~numpy.isfinite(values), values)
        axes.set_facecolor("#f2f2f2")
        image = axes.imshow(masked, extent=placement.extent(), origin="upper",
                            cmap=colour_map, interpolation="nearest", vmin=limits[0],
                            vmax=limits[1])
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
