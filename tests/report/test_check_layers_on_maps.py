"""The model drawn on the report's maps from check/check.gpkg: walls, weirs, gates,
culverts, open boundary faces, break faces, stations and pumps; a damaged file is a warning,
not a failed report."""
import os
import re
import subprocess
import tempfile
import unittest

import numpy
from osgeo import gdal, ogr

import report_support
from report_support import floodreport, program
from floodreport_lib.check_layers import read_check_layers

gdal.UseExceptions()
ogr.UseExceptions()
WEIR_ORANGE = (255, 127, 14)


def write_check_file(run_dir, structures=(), open_faces=(), breaks=(), stations=(),
                     pumps=()):
    """A small check/check.gpkg in the layout sheetflow --check writes."""
    os.makedirs(os.path.join(run_dir, "check"), exist_ok=True)
    path = os.path.join(run_dir, "check", "check.gpkg")
    dataset = ogr.GetDriverByName("GPKG").CreateDataSource(path)
    layer = dataset.CreateLayer("structures", geom_type=ogr.wkbLineString)
    layer.CreateField(ogr.FieldDefn("kind", ogr.OFTString))
    for kind, points in structures:
        feature = ogr.Feature(layer.GetLayerDefn())
        feature.SetField("kind", kind)
        feature.SetGeometry(_line(points))
        layer.CreateFeature(feature)
    for name, lines in (("open_faces", open_faces), ("break_faces", breaks)):
        layer = dataset.CreateLayer(name, geom_type=ogr.wkbLineString)
        for points in lines:
            feature = ogr.Feature(layer.GetLayerDefn())
            feature.SetGeometry(_line(points))
            layer.CreateFeature(feature)
    for name, points in (("stations", stations), ("pumps", pumps)):
        layer = dataset.CreateLayer(name, geom_type=ogr.wkbPoint)
        for x, y in points:
            feature = ogr.Feature(layer.GetLayerDefn())
            point = ogr.Geometry(ogr.wkbPoint)
            point.AddPoint_2D(x, y)
            feature.SetGeometry(point)
            layer.CreateFeature(feature)
    dataset = None
    return path


def _line(points):
    line = ogr.Geometry(ogr.wkbLineString)
    for x, y in points:
        line.AddPoint_2D(x, y)
    return line


class ReadingTheLayersTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.run_dir = self.folder.name

    def test_every_kind_is_read_with_its_geometry(self):
        write_check_file(
            self.run_dir,
            structures=[("wall", [(0, 0), (0, 20)]), ("wall", [(0, 20), (0, 40)]),
                        ("weir", [(20, 0), (20, 20)]), ("gate", [(40, 0), (40, 20)]),
                        ("culvert", [(20, 0), (20, 20)])],
            open_faces=[[(60, 0), (60, 20)]], breaks=[[(0, 40), (20, 40)]],
            stations=[(10.0, 10.0), (30.0, 10.0)], pumps=[(50.0, 30.0)])
        warnings = []
        layers = read_check_layers(self.run_dir, warnings)
        self.assertEqual(warnings, [])
        as_lists = {k: [s.tolist() for s in v] for k, v in layers.structures.items()}
        self.assertEqual(as_lists, {"wall": [[[0, 0], [0, 20]], [[0, 20], [0, 40]]],
                                    "weir": [[[20, 0], [20, 20]]],
                                    "gate": [[[40, 0], [40, 20]]],
                                    "culvert": [[[20, 0], [20, 20]]]})
        self.assertEqual([s.tolist() for s in layers.open_faces], [[[60, 0], [60, 20]]])
        self.assertEqual([s.tolist() for s in layers.break_faces], [[[0, 40], [20, 40]]])
        self.assertEqual(layers.points["stations"], [(10.0, 10.0), (30.0, 10.0)])
        self.assertEqual(layers.points["pumps"], [(50.0, 30.0)])
        self.assertEqual(layers.counts(),
                         "1 weir face(s), 1 culvert face(s), 1 gate face(s), 2 wall face(s), "
                         "1 open boundary face(s), 1 break face(s), 2 output station(s), "
                         "1 pump(s)")

    def test_a_damaged_file_is_a_warning_and_no_file_is_nothing(self):
        self.assertIsNone(read_check_layers(self.run_dir, []))
        cases = [
            ("an unknown kind", lambda: write_check_file(
                self.run_dir, structures=[("dam\x1b", [(0, 0), (0, 20)])]),
             'check/check.gpkg: cannot read the check layers (layer structures feature 1: '
             'expected a kind of culvert, gate, opening, wall, weir, got "dam\\x1b"); the maps '
             "show no structures"),
            ("a coordinate that is not finite", lambda: write_check_file(
                self.run_dir, stations=[(float("nan"), 5.0)]),
             "check/check.gpkg: cannot read the check layers (feature 1: expected a geometry "
             "of finite coordinates); the maps show no structures"),
            ("not a GeoPackage", lambda: open(os.path.join(self.run_dir, "check", "check.gpkg"),
                                              "w").write("garbage"),
             None),
        ]
        for what, damage, message in cases:
            with self.subTest(what):
                path = os.path.join(self.run_dir, "check", "check.gpkg")
                if os.path.exists(path):
                    os.remove(path)
                damage()
                warnings = []
                self.assertIsNone(read_check_layers(self.run_dir, warnings))
                self.assertEqual(len(warnings), 1, warnings)
                if message is None:
                    self.assertTrue(warnings[0].startswith("check/check.gpkg: cannot read the "
                                                           "check layers ("), warnings)
                else:
                    self.assertEqual(warnings[0], message)


def orange_pixels(png):
    pixels = gdal.Open(png).ReadAsArray().astype(int)[:3]
    near = numpy.abs(pixels - numpy.array(WEIR_ORANGE).reshape(3, 1, 1)).max(axis=0) <= 12
    return int(near.sum())


class ModelOnTheMapsTest(unittest.TestCase):
    """The example checked by sheetflow --check, then reported."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.plain = report_support.valley_run(os.path.join(cls.folder.name))
        os.makedirs(os.path.join(cls.folder.name, "checked"))
        cls.run_dir = report_support.copy_run(cls.plain, os.path.join(cls.folder.name,
                                                                      "checked"))
        done = subprocess.run([program("sheetflow"), "--check", cls.run_dir],
                              capture_output=True, timeout=300)
        cls.check_summary = done.stderr.decode()
        if done.returncode != 0:
            raise RuntimeError(f"sheetflow --check failed: {cls.check_summary}")
        for run in (cls.plain, cls.run_dir):
            status, _, err = floodreport(run)
            if status != 0:
                raise RuntimeError(f"floodreport failed: {err}")
        with open(os.path.join(cls.run_dir, "report", "index.html"), encoding="utf-8") as f:
            cls.page = f.read()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_captions_count_what_the_check_found(self):
        summary = self.check_summary
        walls = re.search(r"structures\s+wall (\d+), weir (\d+), culvert (\d+)", summary)
        opened = re.search(r"open faces\s+west (\d+), east (\d+)", summary)
        points = re.search(r"stations\s+(\d+), pumps (\d+)", summary)
        breaks = re.search(r"breaks\s+\d+ \((\d+) faces\)", summary)
        self.assertTrue(walls and opened and points and breaks, summary)
        expected = (f"the model from check/check.gpkg: {walls.group(2)} weir face(s), "
                    f"{walls.group(3)} culvert face(s), {walls.group(1)} wall face(s), "
                    f"{int(opened.group(1)) + int(opened.group(2))} open boundary face(s), "
                    f"{breaks.group(1)} break face(s), {points.group(1)} output station(s), "
                    f"{points.group(2)} pump(s)")
        captions = re.findall(r'<img src="[^"]*" alt="([^"]*)"', self.page)
        maps = [c for c in captions if "(from FOR0" in c]
        self.assertEqual(len(maps), 2, captions)
        for caption in maps:
            with self.subTest(caption):
                self.assertTrue(caption.endswith(expected), caption)

    def test_the_weirs_are_drawn_on_the_maps(self):
        # The weirs' orange appears in no colour scale of the maps: it is there only when the
        # structures are drawn.
        for name in ("peak_depth.png", "flood_front_time.png"):
            with self.subTest(name):
                self.assertEqual(orange_pixels(os.path.join(self.plain, "report", name)), 0)
                self.assertGreater(orange_pixels(os.path.join(self.run_dir, "report", name)),
                                   30)

    def test_the_check_leaves_the_results_and_their_geotiffs_alone(self):
        for tif in ("peak_depth.tif", "flood_front_time.tif"):
            with self.subTest(tif):
                plain = gdal.Open(os.path.join(self.plain, "report", tif)).ReadAsArray()
                checked = gdal.Open(os.path.join(self.run_dir, "report", tif)).ReadAsArray()
                numpy.testing.assert_array_equal(plain, checked)


if __name__ == "__main__":
    unittest.main()
