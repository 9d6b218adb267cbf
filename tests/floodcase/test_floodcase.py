"""floodcase: the records it writes read back as the suite reads them, the worked example's
GIS layers land where they were drawn, and each refused input is named by layer, feature,
attribute and value before any file is written.

ctest sets FLOOD_BUILD_DIR to the build tree.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from osgeo import gdal, ogr, osr

gdal.UseExceptions()
ogr.UseExceptions()
BUILD_DIR = os.path.abspath(os.environ.get("FLOOD_BUILD_DIR", "build"))
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLE = os.path.join(SOURCE_DIR, "examples", "gis-valley")
FLOODCASE = os.path.join(BUILD_DIR, "floodcase", "floodcase")
sys.path.insert(0, os.path.join(BUILD_DIR, "floodcase"))
sys.path.insert(0, os.path.join(BUILD_DIR, "report"))

from floodcase_lib.errors import CaseError  # noqa: E402
from floodcase_lib.record_writer import format_records, load_layouts, real_text  # noqa: E402
from floodreport_lib.records import Layout as ReadLayout, RecordFile  # noqa: E402


def make_case(folder):
    """The worked example's inputs in `folder`."""
    subprocess.run([sys.executable, os.path.join(EXAMPLE, "make_gis_inputs.py"), folder],
                   check=True)
    for name in ("case.toml", "rain.csv", "breach.csv"):
        shutil.copy(os.path.join(EXAMPLE, name), folder)


def floodcase(folder, *args):
    return subprocess.run([FLOODCASE, os.path.join(folder, "case.toml"), *args],
                          capture_output=True, text=True, timeout=300)


class RecordsReadBackAsWritten(unittest.TestCase):
    def test_every_catalogue_layout_reads_back_what_was_written(self):
        layouts = load_layouts()
        cases = {
            "run_control_R1": ["R1", 3, 2, 2],
            "run_control_R2": ["R2", 1.0, 0.5, 600.0, 0.001, 0.5, 5.0],
            "run_control_R6": ["R6", 0.035, 4, 0.0, 3.0, 0.5, 9999.0],
            "run_control_R10": ["SN"] + [float(t) for t in range(1, 13)],
            "run_control_R11": ["ST", 0, 0, 250310.0, 2570210.5, 0.0, 0, 0, 250570.25, 1.0, 0.0],
            "run_control_R13": ["PS", 8.8, 12.0, 0.5, 2.5],
            "segment_ends": ["SG", 250400.0, 2570000.0, 250400.0, 2570180.75],
            "segment_structure": ["SP", 4, 0.6, 2.0, 1.0],
            "station_by_coordinates": ["RS", 2, 250420.125, 2570080.0, 0.5],
            "station_series": ["RV"] + [float(v) for v in range(23)],
            "parameter_class": ["ZC", -1001.0, 0.0351],
            "parameter_area_value": ["RM", 0.0522],
            "cell_size_reply": [20.0],
            "file_name": ["midvalley.out"],
        }
        for name, values in cases.items():
            with self.subTest(layout=name):
                lines = format_records(layouts[name], values)
                with tempfile.NamedTemporaryFile("w", suffix=".dat", delete=False) as handle:
                    handle.write("\n".join(lines) + "\n")
                try:
                    got = RecordFile(handle.name).read(ReadLayout(layouts[name].text), len(values))
                finally:
                    os.remove(handle.name)
                got = [v.strip() if isinstance(v, str) else v for v in got]
                self.assertEqual(got, values, lines)

    def test_reals_keep_their_value_in_their_columns(self):
        cases = [(1.0, 6, 3, " 1.000"), (0.0333333, 6, 2, "0.0333"), (0.035, 8, 3, "   0.035"), (0.0351234567, 8, 3, "0.035123"),
                 (-1001.0, 6, 2, "-1001."), (9999.0, 8, 2, " 9999.00"), (1.0, 6, 0, "    1.")]
        for value, width, digits, text in cases:
            self.assertEqual(real_text(value, width, digits), text, (value, width, digits))
        with self.assertRaises(CaseError):
            real_text(1234567.0, 6, 2)

    def test_tagged_lists_go_on_from_column_three(self):
        layouts = load_layouts()
        lines = format_records(layouts["station_series"], ["RV"] + [1.0] * 12)
        self.assertEqual(lines, ["RV  1.00" + "    1.00" * 9, "    1.00    1.00"])
        self.assertEqual(format_records(layouts["run_control_R10"], ["SN"]), ["SN"])


class WorkedExample(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="floodcase-")
        cls.folder = cls.scratch.name
        make_case(cls.folder)
        cls.done = floodcase(cls.folder)
        cls.run_dir = os.path.join(cls.folder, "run")
        cls.check = subprocess.run([os.path.join(BUILD_DIR, "sheetflow", "sheetflow"), "--check",
                                    cls.run_dir], capture_output=True, encoding="latin-1",
                                   timeout=300)
        cls.gpkg = os.path.join(cls.run_dir, "check", "check.gpkg")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def layer(self, name):
        data = ogr.Open(self.gpkg)
        return [(f.items(), f.GetGeometryRef().Clone()) for f in data.GetLayerByName(name)]

    def test_builds_a_run_directory_that_the_check_accepts(self):
        self.assertEqual(self.done.returncode, 0, self.done.stderr)
        self.assertTrue(self.done.stdout.strip().endswith("sheetflow " + self.run_dir))
        self.assertEqual(self.check.returncode, 0, self.check.stderr)
        with open(os.path.join(self.run_dir, "grid.prj")) as handle:
            srs = osr.SpatialReference(wkt=handle.read())
        self.assertEqual(srs.GetAuthorityCode(None), "3826")

    def test_structures_land_on_the_faces_they_were_drawn_on(self):
        ground = {(v["col"], v["row"]): v["ground"] for v, _ in self.layer("cells")}
        spans = {}
        for values, line in self.layer("structures"):
            self.assertEqual({line.GetX(0), line.GetX(1)}, {250400.0})
            spans.setdefault(values["kind"], []).append((line.GetY(0), line.GetY(1)))
            level = {"wall": 15.0, "weir": 9.4, "culvert": 1.0}[values["kind"]]
            if values["kind"] == "weir":
                # A crest below the ground beside the face is raised to 0.1 m above it: the
                # layer shows the level the run uses.
                row = values["j"] // 2
                beside = max(ground[(20, row)], ground[(21, row)])
                level = max(level, beside + 0.1)
            self.assertAlmostEqual(values["level"], level, places=6, msg=values)
        self.assertEqual(sorted(spans["weir"]), [(2570180.0 + 20 * k, 2570200.0 + 20 * k)
                                                 for k in range(3)])
        self.assertEqual(spans["culvert"], [(2570200.0, 2570220.0)])
        self.assertEqual(len(spans["wall"]), 17)

    def test_points_take_the_cells_they_lie_in(self):
        stations = {v["name"]: (v["col"], v["row"]) for v, _ in self.layer("stations")}
        self.assertEqual(stations, {"midvalley.out": (16, 11), "outlet.out": (28, 11)})
        self.assertEqual([(v["col"], v["row"]) for v, _ in self.layer("pumps")], [(20, 11)])
        gauges = [(g.GetX(), g.GetY()) for _, g in self.layer("gauges")]
        self.assertEqual(gauges, [(250180.0, 2570300.0), (250420.0, 2570080.0)])
        breaks = [(v["col"], v["row"], v["side"]) for v, _ in self.layer("break_faces")]
        self.assertEqual(breaks, [(1, 10, "west")])

    def test_land_use_gives_the_cells_its_roughness_and_cover(self):
        for values, polygon in self.layer("cells"):
            centre = polygon.Centroid()
            x, y = centre.GetX() - 250000.0, centre.GetY() - 2570000.0
            village = 440 < x < 520 and 120 < y < 180
            forest = y > 300
            expected = 0.08 if forest else 0.05 if village else 0.035
            self.assertAlmostEqual(values["roughness"], expected, delta=1e-4, msg=(x, y))
            self.assertAlmostEqual(values["cover"], 0.3 if village else 0.0, msg=(x, y))

    def test_a_terrain_exported_as_an_ascii_raster_makes_the_same_grid(self):
        with tempfile.TemporaryDirectory(prefix="floodcase-") as folder:
            make_case(folder)
            gdal.Translate(os.path.join(folder, "terrain.asc"),
                           os.path.join(folder, "terrain.tif"), format="AAIGrid")
            case = os.path.join(folder, "case.toml")
            with open(case) as handle:
                text = handle.read().replace('"terrain.tif"', '"terrain.asc"')
            with open(case, "w") as handle:
                handle.write(text)
            done = floodcase(folder)
            self.assertEqual(done.returncode, 0, done.stderr)
            for name in ("dtm.asc", "grid.dat"):
                with open(os.path.join(folder, "run", name)) as a, \
                        open(os.path.join(self.run_dir, name)) as b:
                    self.assertEqual(a.read(), b.read(), name)


class ActiveAreaAndInflows(unittest.TestCase):
    def test_the_area_bounds_the_model_and_inflows_enter_at_their_cells(self):
        with tempfile.TemporaryDirectory(prefix="floodcase-") as folder:
            make_case(folder)
            data = ogr.Open(os.path.join(folder, "valley.gpkg"), update=1)
            srs = osr.SpatialReference()
            srs.ImportFromEPSG(3826)
            area = data.CreateLayer("area", srs, ogr.wkbPolygon)
            feature = ogr.Feature(area.GetLayerDefn())
            feature.SetGeometry(ogr.CreateGeometryFromWkt(
                "POLYGON ((250000 2570040, 250600 2570040, 250600 2570360, 250000 2570360, "
                "250000 2570040))"))
            area.CreateFeature(feature)
            inlets = data.CreateLayer("inlets", srs, ogr.wkbPoint)
            inlets.CreateField(ogr.FieldDefn("name", ogr.OFTString))
            feature = ogr.Feature(inlets.GetLayerDefn())
            feature.SetField("name", "q1")
            feature.SetGeometry(ogr.CreateGeometryFromWkt("POINT (250110 2570210)"))
            inlets.CreateFeature(feature)
            data = None
            case = os.path.join(folder, "case.toml")
            with open(case) as handle:
                text = handle.read()
            text = text.replace("cell_size = 20.0", "cell_size = 20.0\nactive_area = "
                                "{ file = \"valley.gpkg\", layer = \"area\" }")
            text = (text[:text.index("[rain]")] + "[inflows]\nfile = \"valley.gpkg\"\n"
                    "layer = \"inlets\"\nseries = \"q.csv\"\n\n" + text[text.index("[breaks]"):])
            with open(case, "w") as handle:
                handle.write(text)
            with open(os.path.join(folder, "q.csv"), "w") as handle:
                handle.write("time,q1\n0,0\n1,1\n3,0\n")
            done = floodcase(folder)
            self.assertEqual(done.returncode, 0, done.stderr)
            run_dir = os.path.join(folder, "run")
            check = subprocess.run([os.path.join(BUILD_DIR, "sheetflow", "sheetflow"), "--check",
                                    run_dir], capture_output=True, timeout=300)
            self.assertEqual(check.returncode, 0, check.stderr)
            data = ogr.Open(os.path.join(run_dir, "check", "check.gpkg"))
            rows = {f.GetField("row") for f in data.GetLayerByName("cells")}
            self.assertEqual(rows, set(range(3, 19)))
            walls = [f.GetGeometryRef().Clone() for f in data.GetLayerByName("structures")
                     if f.GetField("kind") == "wall"]
            self.assertEqual(len(walls), 13)
            self.assertTrue(all(2570040.0 <= g.GetY(0) <= 2570360.0 for g in walls))
            inflows = [(f.GetField("col"), f.GetField("row")) for f in data.GetLayerByName("inflows")]
            self.assertEqual(inflows, [(6, 11)])
            # 1 m3/s over a 20 m cell is 9000 mm/h of depth.
            with open(os.path.join(run_dir, "rain.dat")) as handle:
                series = handle.read().splitlines()[-1]
            self.assertEqual(series.split(), ["RV", "0.00", "9000.00", "4500.00", "0.00"])


def change_feature(path, layer_name, fid, field=None, value=None, wkt=None):
    data = ogr.Open(path, update=1)
    layer = data.GetLayerByName(layer_name)
    feature = layer.GetFeature(fid)
    if field is not None:
        if value is None:
            feature.SetFieldNull(field)
        else:
            feature.SetField(field, value)
    if wkt is not None:
        feature.SetGeometry(ogr.CreateGeometryFromWkt(wkt))
    layer.SetFeature(feature)
    data = None


def reproject_layer(path, layer_name, epsg):
    data = ogr.Open(path, update=1)
    layer = data.GetLayerByName(layer_name)
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(epsg)
    copy = data.CreateLayer(layer_name + "_other", srs, layer.GetGeomType())
    definition = layer.GetLayerDefn()
    for k in range(definition.GetFieldCount()):
        copy.CreateField(definition.GetFieldDefn(k))
    for feature in layer:
        copy.CreateFeature(feature)
    data = None


class RefusedInputs(unittest.TestCase):
    def test_each_refusal_names_layer_feature_attribute_and_value_and_writes_nothing(self):
        cases = [
            ("a wall without its crest", lambda p: change_feature(p, "structures", 2, "crest"),
             {}, "valley.gpkg layer structures feature 2: attribute crest: missing value"),
            ("a kind the suite has not", lambda p: change_feature(p, "structures", 1, "kind", "dam"),
             {}, "valley.gpkg layer structures feature 1: attribute kind: expected one of "
                 "opening, wall, weir, gate, culvert, got \"dam\""),
            ("a station outside the terrain",
             lambda p: change_feature(p, "stations", 2, wkt="POINT (250700 2570210)"), {},
             "valley.gpkg layer stations feature 2: lies outside the terrain, got "
             "\"250700.00 2570210.00\""),
            ("a gauge layer in another coordinate system",
             lambda p: reproject_layer(p, "gauges", 3857),
             {'layer = "gauges"': 'layer = "gauges_other"'},
             "valley.gpkg layer gauges_other: in another coordinate system than the terrain"),
            ("a pump discharge that is not a number",
             lambda p: change_feature(p, "pumps", 1, "discharge", None), {},
             "valley.gpkg layer pumps feature 1: attribute discharge: missing value"),
            ("a gauge without a series",
             lambda p: change_feature(p, "gauges", 1, "name", "east"), {},
             "valley.gpkg layer gauges feature 1: no column \"east\" in rain.csv"),
            ("an unknown key of the case file", lambda p: None,
             {"[run]\n": "[run]\nlength = 3\n"}, "[run]: unknown key length"),
            ("a terrain cut short after its header",
             lambda p: os.truncate(p.replace("valley.gpkg", "terrain.tif"), 2000), {},
             "[terrain] raster terrain.tif: cannot read its cells ("),
            ("a run directory that holds the terrain",
             lambda p: os.rename(p.replace("valley.gpkg", "terrain.tif"),
                                 p.replace("valley.gpkg", "dtm.asc")),
             {'"terrain.tif"': '"dtm.asc"'}, "would overwrite the input", "."),
        ]
        for what, damage, edits, message, *run_dir in cases:
            with self.subTest(what), tempfile.TemporaryDirectory(prefix="floodcase-") as folder:
                make_case(folder)
                damage(os.path.join(folder, "valley.gpkg"))
                case = os.path.join(folder, "case.toml")
                with open(case) as handle:
                    text = handle.read()
                for old, new in edits.items():
                    self.assertIn(old, text)
                    text = text.replace(old, new, 1)
                with open(case, "w") as handle:
                    handle.write(text)
                done = floodcase(folder, *([folder] if run_dir else []))
                self.assertEqual(done.returncode, 1, done.stdout)
                lines = done.stderr.strip().splitlines()
                self.assertEqual(len(lines), 1, done.stderr)
                self.assertIn(message, lines[0])
                self.assertTrue(lines[0].startswith("floodcase: "))
                self.assertFalse(os.path.exists(os.path.join(folder, "run")))
                self.assertFalse(os.path.exists(os.path.join(folder, "control.dat")))


if __name__ == "__main__":
    unittest.main()
