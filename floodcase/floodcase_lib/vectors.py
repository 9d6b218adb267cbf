"""Vector layers named by the case file, read with OGR: each feature with its id, geometry
and attributes, every message naming the layer, the feature id, the attribute and its value."""
import math
import os

from osgeo import gdal, ogr, osr

from .errors import CaseError

ogr.UseExceptions()
gdal.UseExceptions()


class Feature:
    def __init__(self, layer, fid, geometry, attributes):
        self.layer = layer
        self.fid = fid
        self.geometry = geometry
        self.attributes = attributes

    def where(self):
        return f"{self.layer.label} feature {self.fid}"

    def fail(self, attribute, what, value):
        raise CaseError(f"{self.where()}: attribute {attribute}: {what}, got \"{value}\"")

    def text(self, attribute, default=None):
        value = self._value(attribute, default)
        return str(value).strip()

    def number(self, attribute, default=None, minimum=None, below=None, above=None):
        value = self._value(attribute, default)
        try:
            number = float(value)
        except (TypeError, ValueError):
            self.fail(attribute, "expected a number", value)
        if not math.isfinite(number):
            self.fail(attribute, "expected a finite number", value)
        if minimum is not None and number < minimum:
            self.fail(attribute, f"expected at least {minimum:g}", value)
        if above is not None and number <= above:
            self.fail(attribute, f"expected a number above {above:g}", value)
        if below is not None and number >= below:
            self.fail(attribute, f"expected a number below {below:g}", value)
        return number

    def _value(self, attribute, default):
        if attribute not in self.attributes:
            raise CaseError(f"{self.where()}: attribute {attribute}: no such attribute in the "
                            f"layer (it has {', '.join(self.attributes) or 'none'})")
        value = self.attributes[attribute]
        if value is None or (isinstance(value, str) and not value.strip()):
            if default is not None:
                return default
            self.fail(attribute, "missing value", "" if value is None else value)
        return value

    def points(self):
        """Every vertex of the geometry, as (x, y)."""
        out = []
        _collect_points(self.geometry, out)
        return out

    def lines(self):
        """The geometry's line parts, each a list of (x, y)."""
        out = []
        _collect_lines(self.geometry, out)
        return out


def _collect_points(geometry, out):
    if geometry.GetGeometryCount() > 0:
        for k in range(geometry.GetGeometryCount()):
            _collect_points(geometry.GetGeometryRef(k), out)
        return
    for k in range(geometry.GetPointCount()):
        out.append((geometry.GetX(k), geometry.GetY(k)))


def _collect_lines(geometry, out):
    if geometry.GetGeometryCount() > 0:
        for k in range(geometry.GetGeometryCount()):
            _collect_lines(geometry.GetGeometryRef(k), out)
        return
    out.append([(geometry.GetX(k), geometry.GetY(k)) for k in range(geometry.GetPointCount())])


class Layer:
    """A layer of a vector file: `table` is the case table with `file` and `layer`."""

    def __init__(self, table, model_srs, kinds):
        self.path = table.path("file")
        self.name = table.text("layer", default="")
        try:
            self.data = gdal.OpenEx(self.path, gdal.OF_VECTOR)
        except RuntimeError as error:
            raise CaseError(f"{table.case.path}: {table.where} file: cannot open it as a vector "
                            f"layer ({error}), got \"{os.path.basename(self.path)}\"") from None
        if self.name:
            layer = self.data.GetLayerByName(self.name)
            if layer is None:
                names = [self.data.GetLayer(k).GetName() for k in range(self.data.GetLayerCount())]
                raise CaseError(f"{table.case.path}: {table.where} layer: no such layer in "
                                f"{os.path.basename(self.path)} (it has {', '.join(names)}), "
                                f"got \"{self.name}\"")
        else:
            layer = self.data.GetLayer(0)
            self.name = layer.GetName()
        self.label = f"{os.path.basename(self.path)} layer {self.name}"
        self._check_crs(layer, model_srs)
        self.features = []
        for feature in layer:
            geometry = feature.GetGeometryRef()
            fid = feature.GetFID()
            if geometry is None or geometry.IsEmpty():
                raise CaseError(f"{self.label} feature {fid}: has no geometry")
            flat = ogr.GT_Flatten(geometry.GetGeometryType())
            if flat not in kinds:
                raise CaseError(f"{self.label} feature {fid}: expected a "
                                f"{' or '.join(ogr.GeometryTypeToName(k) for k in kinds)}, got "
                                f"\"{geometry.GetGeometryName()}\"")
            self.features.append(Feature(self, fid, geometry.Clone(), feature.items()))

    def _check_crs(self, layer, model_srs):
        srs = layer.GetSpatialRef()
        if srs is None:
            raise CaseError(f"{self.label}: has no coordinate system; give it the terrain's")
        if not srs.IsSame(model_srs):
            raise CaseError(f"{self.label}: in another coordinate system than the terrain, got "
                            f"\"{srs.GetName()}\" (the terrain is in \"{model_srs.GetName()}\")")


POINTS = (ogr.wkbPoint, ogr.wkbMultiPoint)
LINES = (ogr.wkbLineString, ogr.wkbMultiLineString)
POLYGONS = (ogr.wkbPolygon, ogr.wkbMultiPolygon)
POINTS_OR_LINES = POINTS + LINES
