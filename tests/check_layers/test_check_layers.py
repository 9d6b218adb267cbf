"""sheetflow --check on the valley example: the layers hold the structures, open faces,
stations, gauges, pumps and the break where the inputs put them, the run directory keeps
every byte of an earlier run, and a refused input fails the check as it fails the run.

ctest sets FLOOD_BUILD_DIR to the build tree.
"""
import hashlib
import os
import shutil
import subprocess
import tempfile
import unittest

from osgeo import ogr, osr

ogr.UseExceptions()
BUILD_DIR = os.path.abspath(os.environ.get("FLOOD_BUILD_DIR", "build"))
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LAYERS = ["cells", "structures", "open_faces", "stations", "gauges", "gauge_areas", "pumps",
          "inflows", "break_faces"]
WALL_X = 250400.0


def program(name):
    return os.path.join(BUILD_DIR, name, name)


def run(name, folder, *args, reply=None):
    stdin = b""
    if reply:
        with open(os.path.join(folder, reply), "rb") as handle:
            stdin = handle.read()
    return subprocess.run([program(name), *args], cwd=folder, input=stdin, capture_output=True,
                          timeout=300)


def tree_digest(folder):
    """Every file of the folder (check/ left out) with the hash of its bytes."""
    digest = {}
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if os.path.relpath(os.path.join(root, d), folder) != "check"]
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as handle:
                digest[os.path.relpath(path, folder)] = hashlib.sha256(handle.read()).hexdigest()
    return digest


def features(path, layer_name):
    data = ogr.Open(path)
    layer = data.GetLayerByName(layer_name)
    out = []
    for feature in layer:
        geometry = feature.GetGeometryRef()
        out.append((feature.items(), geometry.Clone() if geometry else None))
    return out


def line_ends(geometry):
    return [(round(geometry.GetX(k), 6), round(geometry.GetY(k), 6))
            for k in range(geometry.GetPointCount())]


class ValleyCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="sheetflow-check-")
        cls.folder = os.path.join(cls.scratch.name, "valley")
        shutil.copytree(os.path.join(SOURCE_DIR, "examples", "valley"), cls.folder)
        for name, reply in (("gridprep", "gridprep.reply"), ("dikeprep", None)):
            done = run(name, cls.folder, reply=reply)
            assert done.returncode == 0, done.stderr.decode(errors="replace")
        # What an earlier run left: the files the set-up writes, and a kriging-style cache.
        for name in ("2dcheck.out", "FOR080.DAT", "FOR100.DAT", "thiesms.grd", "midvalley.out",
                     "outlet.out", "run-summary.json"):
            with open(os.path.join(cls.folder, name), "w") as handle:
                handle.write(f"{name} of an earlier run\n")
        srs = osr.SpatialReference()
        srs.ImportFromEPSG(3826)
        with open(os.path.join(cls.folder, "grid.prj"), "w") as handle:
            handle.write(srs.ExportToWkt())
        cls.before = tree_digest(cls.folder)
        cls.done = run("sheetflow", cls.folder, "--check")
        cls.gpkg = os.path.join(cls.folder, "check", "check.gpkg")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_succeeds_and_leaves_an_earlier_run_as_it_was(self):
        self.assertEqual(self.done.returncode, 0, self.done.stderr.decode(errors="replace"))
        self.assertEqual(tree_digest(self.folder), self.before)
        summary = self.done.stderr.decode()
        self.assertIn("the model can run", summary)
        self.assertIn("from grid.prj", summary)
        self.assertIn("wall 17, weir 3, culvert 1", summary)
        # The set-up's transcript lands beside the layers.
        with open(os.path.join(self.folder, "check", "setup", "2dcheck.out"), "rb") as handle:
            self.assertGreater(len(handle.read()), 1000)

    def test_every_layer_opens_in_the_grid_coordinate_system(self):
        data = ogr.Open(self.gpkg)
        self.assertEqual(sorted(data.GetLayer(k).GetName() for k in range(data.GetLayerCount())),
                         sorted(LAYERS))
        for name in LAYERS:
            srs = data.GetLayerByName(name).GetSpatialRef()
            self.assertIsNotNone(srs, name)
            self.assertEqual(srs.GetAuthorityCode(None), "3826", name)
        done = subprocess.run(["ogrinfo", "-ro", "-so", self.gpkg, "structures"],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("Feature Count: 21", done.stdout)

    def test_structures_lie_on_the_wall_line_with_their_kinds_and_levels(self):
        spans = {}
        for values, geometry in features(self.gpkg, "structures"):
            (x1, y1), (x2, y2) = line_ends(geometry)
            self.assertEqual((x1, x2), (WALL_X, WALL_X), values)
            self.assertEqual(y2 - y1, 20.0)
            spans.setdefault(values["kind"], set()).add((y1, y2))
            expected_level = {"wall": 15.0, "weir": 9.2, "culvert": 1.0}[values["kind"]]
            self.assertAlmostEqual(values["level"], expected_level, places=6, msg=values)
        self.assertEqual(spans["weir"], {(2570180.0, 2570200.0), (2570200.0, 2570220.0),
                                         (2570220.0, 2570240.0)})
        self.assertEqual(spans["culvert"], {(2570200.0, 2570220.0)})
        self.assertFalse(spans["wall"] & spans["weir"])

    def test_open_faces_separate_a_model_cell_from_one_outside(self):
        cells = {(v["col"], v["row"]) for v, _ in features(self.gpkg, "cells")}
        self.assertEqual(len(cells), 571)  # the valid cells gridprep reports
        sides = set()
        for values, geometry in features(self.gpkg, "open_faces"):
            (x1, y1), (x2, y2) = line_ends(geometry)
            self.assertEqual(values["face"], "x")  # the example opens row ends only
            self.assertEqual(x1, x2)
            col = round((x1 - 250000.0) / 20.0)
            row = round((y2 - 2570000.0) / 20.0)
            left, right = (col, row) in cells, (col + 1, row) in cells
            self.assertNotEqual(left, right, values)
            self.assertEqual(values["side"], "east" if left else "west")
            sides.add(values["side"])
        self.assertEqual(sides, {"west", "east"})

    def test_stations_pumps_gauges_and_the_break_take_their_cells(self):
        stations = {v["name"]: (v["col"], v["row"], line_ends(g)[0])
                    for v, g in features(self.gpkg, "stations")}
        self.assertEqual(stations, {"midvalley.out": (16, 11, (250310.0, 2570210.0)),
                                    "outlet.out": (29, 11, (250570.0, 2570210.0))})
        pumps = [(v["col"], v["row"]) for v, _ in features(self.gpkg, "pumps")]
        self.assertEqual(pumps, [(20, 11)])
        # Gauges given by cell stand at the cell's lower-left corner.
        gauges = [(v["number"], v["col"], v["row"], line_ends(g)[0])
                  for v, g in features(self.gpkg, "gauges")]
        self.assertEqual(gauges, [(1, 10, 16, (250180.0, 2570300.0)),
                                  (2, 22, 5, (250420.0, 2570080.0))])
        areas = {v["gauge"]: g for v, g in features(self.gpkg, "gauge_areas")}
        self.assertEqual(set(areas), {1, 2})
        self.assertTrue(areas[1].Contains(ogr.CreateGeometryFromWkt("POINT (250190 2570310)")))
        self.assertTrue(areas[2].Contains(ogr.CreateGeometryFromWkt("POINT (250430 2570090)")))
        self.assertFalse(areas[1].Intersects(areas[2].Buffer(-1.0)))
        breaks = [(v["col"], v["row"], v["side"], v["width"], line_ends(g))
                  for v, g in features(self.gpkg, "break_faces")]
        self.assertEqual(breaks, [(1, 10, "west", 10.0,
                                   [(250000.0, 2570180.0), (250000.0, 2570200.0)])])
        self.assertEqual(features(self.gpkg, "inflows"), [])


class RefusedCheck(unittest.TestCase):
    def test_a_check_takes_no_checkpoint_or_restart_option(self):
        for option in (["--restart"], ["--checkpoint-every", "10s"], ["--checkpoint-at", "1h"]):
            with self.subTest(option=option[0]), \
                    tempfile.TemporaryDirectory(prefix="sheetflow-check-") as folder:
                done = run("sheetflow", folder, "--check", *option)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(f"--check excludes {option[0]}".encode(), done.stderr)
                self.assertEqual(os.listdir(folder), [])

    def test_a_station_outside_the_grid_fails_the_check_as_it_fails_the_run(self):
        with tempfile.TemporaryDirectory(prefix="sheetflow-check-") as scratch:
            folder = os.path.join(scratch, "valley")
            shutil.copytree(os.path.join(SOURCE_DIR, "examples", "valley"), folder)
            self.assertEqual(run("gridprep", folder, reply="gridprep.reply").returncode, 0)
            self.assertEqual(run("dikeprep", folder).returncode, 0)
            control = os.path.join(folder, "control.dat")
            with open(control, encoding="latin-1") as handle:
                text = handle.read()
            text = text.replace("ST     0       0   250310.0000", "ST     0       0   259310.0000")
            with open(control, "w", encoding="latin-1") as handle:
                handle.write(text)
            os.makedirs(os.path.join(folder, "check"))
            with open(os.path.join(folder, "check", "check.gpkg"), "w") as handle:
                handle.write("stale")
            checked = run("sheetflow", folder, "--check")
            shutil.rmtree(os.path.join(folder, "check"))
            ran = run("sheetflow", folder)
            self.assertNotEqual(checked.returncode, 0)
            self.assertEqual(checked.returncode, ran.returncode)
            self.assertIn(b"STOP 3001", checked.stderr)
            self.assertNotIn(b"the model can run", checked.stderr)
            self.assertFalse(os.path.exists(os.path.join(folder, "check", "check.gpkg")))


if __name__ == "__main__":
    unittest.main()
