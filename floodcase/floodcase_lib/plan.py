"""Everything a case asks for, read and checked before any file is written: the model grid
and its ground, roughness and cover, the structures as segments, the gauges or point inflows
with their series, the breaks, stations, pumps, the open sides and the run-control values."""
import math
import os
import re
from dataclasses import dataclass, field

import numpy

from . import control, grid as grids, vectors
from .errors import CaseError
from .series import SeriesFile

STRUCTURE_KINDS = {"opening": 1, "wall": 2, "weir": 2, "gate": 3, "culvert": 4}
SIDES = ("west", "south", "east", "north")
MAX_AREAS = 100
MAX_BREAK_VALUES = 100  # dikeprep's longest series


@dataclass
class Segment:
    x1: float
    y1: float
    x2: float
    y2: float
    type: int
    coefficient: float
    width: float
    level: float


@dataclass
class Station:
    number: int
    name: str
    x: float
    y: float
    series: list = field(default_factory=list)
    loss: float = 0.0


@dataclass
class Pump:
    x: float
    y: float
    discharge: float
    start_stage: float
    failure_stage: float
    start_time: float
    failure_time: float


@dataclass
class Break:
    col: int
    row: int
    side: int  # 1 west, 2 south, 3 east, 4 north


@dataclass
class Plan:
    grid: object = None
    ground: object = None
    roughness_default: float = 0.035
    roughness_areas: list = field(default_factory=list)  # (mask, manning)
    cover_areas: list = field(default_factory=list)      # (mask, fraction)
    segments: list = field(default_factory=list)
    stations_in: list = field(default_factory=list)      # gauges or point inflows
    inflows: bool = False
    outputs: list = field(default_factory=list)          # output stations (name, x, y)
    pumps: list = field(default_factory=list)
    breaks: list = field(default_factory=list)
    break_series: list = field(default_factory=list)
    break_width: float = 0.0
    control: dict = field(default_factory=dict)
    snapshots: list = field(default_factory=list)
    nt: int = 0
    warnings: list = field(default_factory=list)


def _value(feature, table, key, default=None):
    """A feature's value for `key`: the constant `key` of the case table, else the attribute
    `<key>_attribute` names (or the attribute `key`); `default` when the layer has no such
    attribute."""
    if table.has(key):
        return table.number(key)
    attribute = table.text(f"{key}_attribute", default=key)
    if default is not None and attribute not in feature.attributes:
        return default
    return feature.number(attribute)


def _check_inside(grid, feature):
    for x, y in feature.points():
        if not grid.contains(x, y):
            raise CaseError(f"{feature.where()}: lies outside the terrain, got \"{x:.2f} {y:.2f}\"")


def _check_model_cell(plan, feature, x, y):
    """A station, pump or point inflow must stand in a cell of the model."""
    col, row = plan.grid.cell_of(x, y)
    if plan.ground[plan.grid.nrows - row, col - 1] == grids.NODATA:
        raise CaseError(f"{feature.where()}: lies in a cell outside the model (no terrain "
                        f"or outside the active area), got \"{x:.2f} {y:.2f}\"")


def _layer(table, plan, kinds, check_inside=True):
    layer = vectors.Layer(table, plan.grid.srs, kinds)
    if check_inside:
        for feature in layer.features:
            _check_inside(plan.grid, feature)
    return layer


def _terrain(case, plan):
    terrain = case.table("terrain", required=True)
    path = terrain.path("raster")
    cell = terrain.number("cell_size", above=0.0)
    crs = terrain.text("crs") if terrain.has("crs") else None
    label = f"{case.path}: [terrain] raster {os.path.basename(path)}"
    raster, plan.grid = grids.open_terrain(path, crs, f"{case.path}: [terrain] crs", cell, label)
    plan.ground = grids.ground_levels(raster, plan.grid, label)
    area = terrain.table("active_area")
    if area is not None:
        layer = _layer(area, plan, vectors.POLYGONS, check_inside=False)
        inside = grids.rasterise(plan.grid, layer)
        plan.ground[numpy.isnan(inside)] = grids.NODATA
        area.check_all_used()
    if not (plan.ground != grids.NODATA).any():
        raise CaseError(f"{label}: no model cell holds terrain")
    terrain.check_all_used()


def _areas(table, plan, attribute_key, what, low, high):
    """Polygons rasterised by an attribute; one area per distinct value."""
    layer = _layer(table, plan, vectors.POLYGONS, check_inside=False)
    attribute = table.text(attribute_key)
    values = []
    for feature in layer.features:
        number = feature.number(attribute, minimum=low)
        if high is not None and number >= high:
            feature.fail(attribute, f"expected a {what} below {high:g}", number)
        values.append(number)
    burnt = grids.rasterise(plan.grid, layer, values)
    distinct = sorted(set(numpy.unique(burnt[~numpy.isnan(burnt)]).tolist()))
    if len(distinct) > MAX_AREAS:
        raise CaseError(f"{layer.label}: attribute {attribute}: more than {MAX_AREAS} different "
                        f"values, got {len(distinct)}")
    table.check_all_used()
    # Cells of value 0 need no area where 0 is what every other cell holds (cover).
    return [(burnt == v, v) for v in distinct if not (v == 0.0 and high is not None)]


def _structures(case, plan):
    for table in case.tables("structures"):
        layer = _layer(table, plan, vectors.LINES)
        for feature in layer.features:
            if table.has("kind"):
                kind = table.text("kind", choices=list(STRUCTURE_KINDS))
            else:
                attribute = table.text("kind_attribute", default="kind")
                kind = feature.text(attribute)
                if kind not in STRUCTURE_KINDS:
                    feature.fail(attribute, "expected one of " + ", ".join(STRUCTURE_KINDS), kind)
            level = _value(feature, table, "level")
            width = _value(feature, table, "width", default=0.0)
            coefficient = _value(feature, table, "coefficient", default=0.5)
            for line in feature.lines():
                for (x1, y1), (x2, y2) in zip(line, line[1:]):
                    plan.segments.append(Segment(x1, y1, x2, y2, STRUCTURE_KINDS[kind],
                                                 coefficient, width, level))
        table.check_all_used()


def _named_points(table, plan, default_attribute="name"):
    layer = _layer(table, plan, vectors.POINTS)
    attribute = table.text("name_attribute", default=default_attribute)
    out = []
    for feature in layer.features:
        points = feature.points()
        if len(points) != 1:
            raise CaseError(f"{feature.where()}: expected one point, got {len(points)}")
        out.append((feature, feature.text(attribute), points[0][0], points[0][1]))
    return out


def _series_for(table, key, plan, names, where_of, scale=1.0):
    series = SeriesFile(table.path(key))
    for station, name, where in zip(plan.stations_in, names, where_of):
        station.series = [v * scale for v in series.at_whole_units(name, plan.nt + 1, where)]
    return series


def _rain(case, plan):
    rain = case.table("rain")
    inflows = case.table("inflows")
    if rain is not None and inflows is not None:
        raise CaseError(f"{case.path}: [rain] and [inflows]: the simulator takes rain gauges or "
                        f"point inflows, not both")
    if rain is not None:
        loss = rain.number("loss", default=0.0, minimum=0.0)
        gauges = rain.table("gauges")
        if gauges is None:
            series = SeriesFile(rain.path("series"))
            names = series.value_names()
            column = rain.text("column", default=names[0] if len(names) == 1 else "")
            if not column:
                raise CaseError(f"{case.path}: [rain] column: {series.label} holds several series; "
                                f"name the one for all cells, got \"\"")
            g = plan.grid
            x = g.xll + (g.ncols - 1) * g.cell / 2
            y = g.yll + (g.nrows - 1) * g.cell / 2
            plan.stations_in = [Station(1, column, x, y, loss=loss)]
            plan.stations_in[0].series = series.at_whole_units(column, plan.nt + 1,
                                                               f"{case.path}: [rain] column")
        else:
            points = _named_points(gauges, plan)
            plan.stations_in = [Station(k + 1, name, x, y, loss=loss)
                                for k, (_, name, x, y) in enumerate(points)]
            _series_for(rain, "series", plan, [p[1] for p in points],
                        [p[0].where() for p in points])
            gauges.check_all_used()
        rain.check_all_used()
    if inflows is not None:
        points = _named_points(inflows, plan)
        for feature, _, x, y in points:
            _check_model_cell(plan, feature, x, y)
        plan.inflows = True
        plan.stations_in = [Station(k + 1, name, x, y) for k, (_, name, x, y) in enumerate(points)]
        # m3/s into a cell as the suite's rate of depth over the cell, mm/h.
        _series_for(inflows, "series", plan, [p[1] for p in points],
                    [p[0].where() for p in points], 3600.0 * 1000.0 / plan.grid.cell ** 2)
        inflows.check_all_used()


def _outputs(case, plan):
    table = case.table("stations")
    if table is None:
        return
    seen = {}
    for feature, name, x, y in _named_points(table, plan):
        _check_model_cell(plan, feature, x, y)
        file_name = re.sub(r"[^A-Za-z0-9_.-]", "_", name)[:16] + ".out"
        if not name or file_name in seen:
            feature.fail(table.text("name_attribute", default="name"),
                         "expected a name of its own (up to 16 letters)", name)
        seen[file_name] = True
        plan.outputs.append((file_name, x, y))
    table.check_all_used()


def _pumps(case, plan):
    table = case.table("pumps")
    if table is None:
        return
    layer = _layer(table, plan, vectors.POINTS)
    for feature in layer.features:
        points = feature.points()
        if len(points) != 1:
            raise CaseError(f"{feature.where()}: expected one point, got {len(points)}")
        x, y = points[0]
        _check_model_cell(plan, feature, x, y)
        values = [_value(feature, table, key) for key in
                  ("discharge", "start_stage", "failure_stage", "start_time", "failure_time")]
        plan.pumps.append(Pump(x, y, *values))
    table.check_all_used()


def _nearest_side(grid, col, row, x, y):
    x0 = grid.xll + (col - 1) * grid.cell
    y0 = grid.yll + (row - 1) * grid.cell
    distances = [x - x0, y - y0, x0 + grid.cell - x, y0 + grid.cell - y]
    return distances.index(min(distances)) + 1


def _breaks(case, plan):
    table = case.table("breaks")
    if table is None:
        return
    layer = _layer(table, plan, vectors.POINTS_OR_LINES)
    for feature in layer.features:
        geometry = feature.geometry
        if geometry.GetGeometryCount() > 0:
            geometry = geometry.GetGeometryRef(0)
        if geometry.GetPointCount() > 1:
            length = geometry.Length()
            middle = geometry.Value(length / 2)
            x, y = middle.GetX(), middle.GetY()
        else:
            x, y = geometry.GetX(0), geometry.GetY(0)
        col, row = plan.grid.cell_of(x, y)
        _check_model_cell(plan, feature, x, y)
        attribute = table.text("side_attribute", default="side")
        if attribute in feature.attributes and feature.attributes[attribute] not in (None, ""):
            side = feature.text(attribute)
            if side not in SIDES:
                feature.fail(attribute, "expected one of " + ", ".join(SIDES), side)
            code = SIDES.index(side) + 1
        else:
            code = _nearest_side(plan.grid, col, row, x, y)
        plan.breaks.append(Break(col, row, code))
    plan.break_width = table.number("width", above=0.0)
    series = SeriesFile(table.path("hydrograph"))
    names = series.value_names()
    column = table.text("column", default=names[0] if names else "")
    if plan.nt + 1 > MAX_BREAK_VALUES:
        raise CaseError(f"{case.path}: [breaks] hydrograph: dikeprep takes at most "
                        f"{MAX_BREAK_VALUES} values, one per time unit, got a run of "
                        f"{plan.nt + 1}; choose a longer time_unit")
    plan.break_series = series.at_whole_units(column, plan.nt + 1,
                                              f"{case.path}: [breaks] column")
    between = [t for t in series.columns["time"] if t != int(t)]
    if between:
        plan.warnings.append(
            f"{series.label}: dikeprep takes one discharge per time unit; the hydrograph is "
            f"taken at 0, 1, .., {plan.nt} and its values at times such as {between[0]:g} "
            f"are left out; give its times in whole time units")
    table.check_all_used()


def _run(case, plan):
    run = case.table("run", required=True)
    unit = control.TIME_UNITS[run.text("time_unit", choices=list(control.TIME_UNITS))]
    start = run.number("start", default=0.0, minimum=0.0)
    end = run.number("end", above=start)
    plan.nt = int(math.ceil(end))
    plan.snapshots = run.list_of_numbers("snapshots")
    for t in plan.snapshots:
        if not start < t <= end:
            run._fail("snapshots", f"expected times after start and at most end ({end:g})", t)
    c = dict(control.TUNABLE)
    given = case.table("control")
    if given is not None:
        for key in given.values:
            if key not in control.TUNABLE:
                raise CaseError(f"{case.path}: [control]: unknown key {key} (known: "
                                f"{', '.join(sorted(control.TUNABLE))})")
            if key in control.INTEGERS:
                c[key] = given.integer(key)
            else:
                c[key] = given.number(key)
    c["time_step"] = run.number("time_step", above=0.0)
    c["report_interval"] = run.number("report_interval", above=0.0)
    c["time_unit_code"] = unit
    c["start_time"] = start
    c["end_time"] = end
    c["series_intervals"] = plan.nt
    c["infiltration_time_scale"] = control.SECONDS_PER_UNIT[unit]
    plan.control = c
    run.check_all_used()
    boundary = case.table("boundary")
    sides = boundary.list_of_texts("open") if boundary is not None else []
    for side in sides:
        if side not in SIDES:
            boundary._fail("open", "expected sides among " + ", ".join(SIDES), side)
    c["boundary_code"] = control.BOUNDARY_CODES[frozenset(sides)]
    if boundary is not None:
        boundary.check_all_used()


def read_plan(case):
    plan = Plan()
    _run(case, plan)
    _terrain(case, plan)
    roughness = case.table("roughness")
    if roughness is not None:
        plan.roughness_default = roughness.number("default", above=0.0)
        if roughness.has("file"):
            plan.roughness_areas = _areas(roughness, plan, "attribute", "roughness", 0.0, None)
        roughness.check_all_used()
    cover = case.table("cover")
    if cover is not None:
        plan.cover_areas = _areas(cover, plan, "attribute", "cover fraction", 0.0, 1.0)
    _structures(case, plan)
    _rain(case, plan)
    _outputs(case, plan)
    _pumps(case, plan)
    _breaks(case, plan)
    known = {"terrain", "roughness", "cover", "structures", "rain", "inflows", "stations",
             "pumps", "breaks", "run", "boundary", "control"}
    for key in case.root.values:
        if key not in known:
            raise CaseError(f"{case.path}: unknown table [{key}] (known: {', '.join(sorted(known))})")
    return plan
