"""The model as `sheetflow --check` leaves it in check/check.gpkg: the faces that carry walls,
weirs, gates and culverts, the open boundary faces, the break faces, and the cells of the
stations, pumps and point inflows, drawn over the report's maps.

The layers are optional: without the file the maps show the results alone; a file that
cannot be read gives a warning, never a failed report."""
import os
from dataclasses import dataclass, field

import numpy
from matplotlib.collections import LineCollection
from matplotlib.lines import Line2D
from osgeo import ogr

from .text_safety import cut, shown

ogr.UseExceptions()
CHECK_FILE = os.path.join("check", "check.gpkg")
# A layer with more features than this is taken as damaged rather than drawn.
MAX_FEATURES = 2_000_000
# Drawn in this order, later ones on top: (kind, legend label, colour, line width).
STRUCTURE_STYLES = (("opening", "opening", "#7f7f7f", 1.0),
                    ("weir", "weir", "#ff7f0e", 2.2),
                    ("culvert", "culvert", "#17becf", 2.2),
                    ("gate", "gate", "#9467bd", 2.2),
                    ("wall", "wall", "#000000", 2.6))
OPEN_FACE_STYLE = ("open boundary face", "#2ca02c", 3.0)
BREAK_STYLE = ("dike break face", "#d62728", 4.0)
# (layer, legend label, marker, colour)
POINT_STYLES = (("stations", "output station", "^", "#ffd700"),
                ("pumps", "pump", "s", "#e377c2"),
                ("inflows", "point inflow", "D", "#8c564b"))


@dataclass
class CheckLayers:
    source: str
    structures: dict = field(default_factory=dict)   # kind -> list of segments
    open_faces: list = field(default_factory=list)
    break_faces: list = field(default_factory=list)
    points: dict = field(default_factory=dict)       # layer -> list of (x, y)

    def counts(self):
        """What the maps show, as a short text for their captions."""
        parts = [f"{len(v)} {k} face(s)" for k, _, _, _ in STRUCTURE_STYLES
                 for v in [self.structures.get(k, [])] if v]
        if self.open_faces:
            parts.append(f"{len(self.open_faces)} open boundary face(s)")
        if self.break_faces:
            parts.append(f"{len(self.break_faces)} break face(s)")
        for layer, label, _, _ in POINT_STYLES:
            if self.points.get(layer):
                parts.append(f"{len(self.points[layer])} {label}(s)")
        return ", ".join(parts)

    def draw(self, axes):
        """Draws every layer on `axes`; returns the legend handles of what was drawn."""
        handles = []
        for kind, label, colour, width in STRUCTURE_STYLES:
            handles += _lines(axes, self.structures.get(kind, []), label, colour, width)
        handles += _lines(axes, self.open_faces, *OPEN_FACE_STYLE)
        handles += _lines(axes, self.break_faces, *BREAK_STYLE)
        for layer, label, marker, colour in POINT_STYLES:
            points = self.points.get(layer, [])
            if points:
                xy = numpy.array(points)
                axes.scatter(xy[:, 0], xy[:, 1], marker=marker, s=52, c=colour,
                             edgecolors="black", linewidths=0.8, zorder=5)
                handles.append(Line2D([], [], marker=marker, color=colour, linestyle="",
                                      markeredgecolor="black", label=label))
        return handles


def _lines(axes, segments, label, colour, width):
    if not segments:
        return []
    axes.add_collection(LineCollection(segments, colors=colour, linewidths=width, zorder=4,
                                       capstyle="round"))
    return [Line2D([], [], color=colour, linewidth=width, label=label)]


def read_check_layers(run_dir, warnings):
    """The layers of RUN_DIR/check/check.gpkg, or None when there is no such file."""
    path = os.path.join(run_dir, CHECK_FILE)
    if not os.path.isfile(path):
        return None
    try:
        return _read(path)
    except (RuntimeError, ValueError) as error:
        warnings.append(f"{CHECK_FILE}: cannot read the check layers "
                        f"({cut(error, 160)}); the maps show no structures")
        return None


def _read(path):
    dataset = ogr.Open(path)
    if dataset is None:
        raise ValueError("not a GeoPackage")
    layers = CheckLayers(CHECK_FILE)
    known = {kind for kind, _, _, _ in STRUCTURE_STYLES}
    for feature in _features(dataset, "structures"):
        kind = feature.GetField("kind") if feature.GetFieldIndex("kind") >= 0 else None
        if kind not in known:
            raise ValueError(f"layer structures feature {feature.GetFID()}: expected a kind of "
                             f"{', '.join(sorted(known))}, got {shown(kind)}")
        layers.structures.setdefault(kind, []).extend(_segments(feature))
    for feature in _features(dataset, "open_faces"):
        layers.open_faces.extend(_segments(feature))
    for feature in _features(dataset, "break_faces"):
        layers.break_faces.extend(_segments(feature))
    for layer, _, _, _ in POINT_STYLES:
        layers.points[layer] = [_point(f) for f in _features(dataset, layer)]
    return layers


def _features(dataset, name):
    layer = dataset.GetLayerByName(name)
    if layer is None:
        return []
    count = layer.GetFeatureCount()
    if count > MAX_FEATURES:
        raise ValueError(f"layer {name}: expected at most {MAX_FEATURES:,} features, got "
                         f"{count:,}")
    layer.ResetReading()
    return list(layer)


def _finite(points, feature):
    values = numpy.asarray(points, dtype=float)
    if values.size == 0 or not numpy.isfinite(values).all():
        raise ValueError(f"feature {feature.GetFID()}: expected a geometry of finite "
                         "coordinates")
    return values


def _segments(feature):
    """The line pieces of a line or multi-line feature, each as an array of (x, y)."""
    geometry = feature.GetGeometryRef()
    if geometry is None:
        return []
    parts = [geometry.GetGeometryRef(k) for k in range(geometry.GetGeometryCount())] \
        if geometry.GetGeometryCount() else [geometry]
    return [_finite([p[:2] for p in part.GetPoints() or []], feature) for part in parts]


def _point(feature):
    geometry = feature.GetGeometryRef()
    if geometry is None:
        raise ValueError(f"feature {feature.GetFID()}: expected a point, got none")
    centre = geometry.Centroid() if geometry.GetGeometryName() != "POINT" else geometry
    return tuple(_finite([centre.GetX(), centre.GetY()], feature))
