"""Quick-look PNG maps: north up, map coordinates on the axes, a colour bar with its unit
and the outline of the model area drawn along the cell edges."""
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as pyplot  # noqa: E402
import numpy  # noqa: E402
from matplotlib.collections import LineCollection  # noqa: E402
from matplotlib.colors import BoundaryNorm, ListedColormap  # noqa: E402
from mpl_toolkits.axes_grid1 import make_axes_locatable  # noqa: E402

from .errors import ReportError  # noqa: E402

FIGURE_INCHES = 7.5
DPI = 110
# A map whose shown cells hold at most this many distinct values gets one colour per value.
MAX_CLASSES = 8


def value_classes(values, shown):
    """The distinct values of the shown cells when they are few enough to be classes."""
    distinct = numpy.unique(values[shown & numpy.isfinite(values)])
    return distinct if 0 < len(distinct) <= MAX_CLASSES else None


def _class_scale(classes, colour_map):
    """A colour map and norm with one colour per class value, bounded half-way between
    neighbouring values."""
    colours = pyplot.get_cmap(colour_map)(numpy.linspace(0.1, 0.9, len(classes)))
    if len(classes) == 1:
        bounds = [classes[0] - 0.5, classes[0] + 0.5]
    else:
        middles = (classes[:-1] + classes[1:]) / 2
        bounds = numpy.concatenate(([2 * classes[0] - middles[0]], middles,
                                    [2 * classes[-1] - middles[-1]]))
    return ListedColormap(colours), BoundaryNorm(bounds, len(classes))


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
             limits=(None, None), classes=None, class_label=str, overlay=None):
    """Draws `values` where `shown` is true over the model outline and saves a PNG; the
    colour scale spans `limits` where given, else the values shown. With `classes` (the few
    distinct values of the map) each value gets its own colour and a labelled key instead of
    a continuous scale. `overlay`, when given, draws the model's structures on the axes and
    returns the handles of its legend."""
    figure, axes = pyplot.subplots(figsize=(FIGURE_INCHES, FIGURE_INCHES * 0.8))
    try:
        masked = numpy.ma.masked_where(~shown | ~numpy.isfinite(values), values)
        axes.set_facecolor("#f2f2f2")
        if classes is not None:
            scale, norm = _class_scale(numpy.asarray(classes, dtype=float), colour_map)
            image = axes.imshow(masked, extent=placement.extent(), origin="upper", cmap=scale,
                                norm=norm, interpolation="nearest")
        else:
            image = axes.imshow(masked, extent=placement.extent(), origin="upper",
                                cmap=colour_map, interpolation="nearest", vmin=limits[0],
                                vmax=limits[1])
        if masked.count() == 0:
            axes.text(0.5, 0.5, "no cell to show", transform=axes.transAxes, ha="center")
        axes.add_collection(LineCollection(outline_segments(inside, placement), colors="black",
                                           linewidths=0.8))
        axes.set_xlim(placement.extent()[0], placement.extent()[1])
        axes.set_ylim(placement.extent()[2], placement.extent()[3])
        if overlay is not None:
            handles = overlay(axes)
            if handles:
                axes.legend(handles=handles, loc="upper center", bbox_to_anchor=(0.5, -0.16),
                            ncol=min(4, len(handles)), fontsize="small", frameon=False)
        axes.set_aspect("equal")
        axes.ticklabel_format(useOffset=False, style="plain")
        axes.set_xlabel("x (m)")
        axes.set_ylabel("y (m)")
        axes.set_title(f"{title}\n(black line: model outline; north up)", fontsize="medium")
        axes.tick_params(axis="x", labelrotation=30)
        # A colour bar as tall as the map, whatever the map's proportions.
        bar_axes = make_axes_locatable(axes).append_axes("right", size="4%", pad=0.15)
        bar = figure.colorbar(image, cax=bar_axes, label=colour_label)
        if classes is not None:
            bar.set_ticks(list(classes))
            bar.set_ticklabels([class_label(c) for c in classes])
            bar.minorticks_off()
        figure.tight_layout()
        figure.savefig(path, dpi=DPI)
    except OSError as error:
        raise ReportError(f"{path}: cannot write the map: {error.strerror}") from None
    finally:
        pyplot.close(figure)
