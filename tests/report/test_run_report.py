"""floodreport on runs made by the built programs: the GeoTIFFs against the ASCII outputs,
the coordinate system, and index.html."""
import base64
import json
import os
import re
import tempfile
import unittest

import numpy
from osgeo import gdal, osr

import report_support
from report_support import ascii_raster_values, floodreport

gdal.UseExceptions()
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
TEST_EPSG = 32651


def open_geotiff(path):
    dataset = gdal.Open(path)
    band = dataset.GetRasterBand(1)
    return dataset, band, band.ReadAsArray()


def model_area_of_valley(run_dir):
    """Valid cells of the example's grid, from the column-index raster gridprep writes
    (no-data outside), independent of floodreport's reading of the grid file's runs."""
    _, index = ascii_raster_values_any(os.path.join(run_dir, "colidx.asc"))
    return index != -9999


def ascii_raster_values_any(path):
    with open(path) as handle:
        lines = handle.read().splitlines()
    ncols = int(lines[0].split()[1])
    rows = [line.split() for line in lines[6:]]
    return ncols, numpy.array([[float(v) for v in row[:ncols]] for row in rows])


class ValleyReportTest(unittest.TestCase):
    """The bundled example, raster outputs, hours as the time unit."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.run_dir = report_support.valley_run(cls.folder.name)
        cls.status, cls.out, cls.err = floodreport("--crs", f"EPSG:{TEST_EPSG}", cls.run_dir)
        cls.report = os.path.join(cls.run_dir, "report")

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_run_is_reported_with_the_path_of_its_page(self):
        self.assertEqual(self.status, 0, self.err)
        self.assertEqual(self.out.strip(),
                         f"report written: {os.path.join(self.run_dir, 'report', 'index.html')}")

    def test_geotiffs_match_the_ascii_outputs_inside_the_model_area(self):
        inside = model_area_of_valley(self.run_dir)
        self.assertEqual(int((~inside).sum()), 29)  # the no-data corner and the east column
        cases = [("peak_depth.tif", "FOR080.DAT"), ("flood_front_time.tif", "FOR090.DAT"),
                 ("duration.tif", "dur_3h.asc")]
        cases += [(os.path.join("snapshots", f"{p}_{t}.tif"), f"{p}_{t}.asc")
                  for p in ("df0", "dfz", "uu0", "vv0", "rai", "dur", "max", "u00", "v00")
                  for t in ("1h", "3h")]
        for tif, source in cases:
            with self.subTest(tif):
                header, expected = ascii_raster_values(os.path.join(self.run_dir, source))
                dataset, band, got = open_geotiff(os.path.join(self.report, tif))
                self.assertEqual((dataset.RasterXSize, dataset.RasterYSize), (30, 20))
                self.assertEqual(dataset.GetGeoTransform(),
                                 (250000.0, 20.0, 0.0, 2570400.0, 0.0, -20.0))
                self.assertEqual(header["xllcorner"], 250000.0)
                self.assertEqual(band.GetNoDataValue(), -9999.0)
                self.assertEqual(band.DataType, gdal.GDT_Float32)
                numpy.testing.assert_allclose(got[inside], expected[inside], rtol=0, atol=5e-6)
                self.assertTrue((got[~inside] == -9999.0).all())
                structure = dataset.GetMetadata("IMAGE_STRUCTURE")
                self.assertEqual(structure.get("COMPRESSION"), "DEFLATE")
                self.assertEqual(band.GetBlockSize(), [256, 256])  # tiled, not strips

    def test_geotiffs_carry_the_coordinate_system_given(self):
        for tif in ("peak_depth.tif", os.path.join("snapshots", "df0_1h.tif")):
            with self.subTest(tif):
                srs = osr.SpatialReference(wkt=gdal.Open(os.path.join(self.report, tif))
                                           .GetProjection())
                srs.AutoIdentifyEPSG()
                self.assertEqual(srs.GetAuthorityCode(None), str(TEST_EPSG))

    def test_the_page_is_self_contained_and_shows_every_map_and_plot(self):
        with open(os.path.join(self.report, "index.html"), encoding="utf-8") as handle:
            page = handle.read()
        self.assertNotRegex(page, r"<script|<link|url\(|https?://|file:")
        sources = re.findall(r'<img src="([^"]*)" alt="([^"]*)"', page)
        captions = [alt for _, alt in sources]
        expected = ["Peak depth (m)", "Flood-front time (h)", "Volume balance over time",
                    "Station 1 hydrograph (midvalley.out)", "Station 2 hydrograph (outlet.out)"]
        for wanted in expected:
            with self.subTest(wanted):
                self.assertTrue(any(c.startswith(wanted) for c in captions), captions)
        self.assertEqual(len(sources), len(expected))
        for source, alt in sources:
            with self.subTest(alt):
                self.assertTrue(source.startswith("data:image/png;base64,"))
                png = base64.b64decode(source.split(",", 1)[1], validate=True)
                self.assertTrue(png.startswith(PNG_SIGNATURE))
        for text in ("peak_depth.tif", "snapshots/v00_3h.tif", "duration.tif", "Inputs used",
                     "grid.dat", "rain.dat", "files.lst", f"--crs EPSG:{TEST_EPSG}",
                     "1 h, 3 h", "<td>30 x 20 cells of 20 m x 20 m</td>"):
            with self.subTest(text):
                self.assertIn(text, page)

    def test_the_png_maps_are_written_beside_the_page(self):
        for name in ("peak_depth.png", "flood_front_time.png", "volume_balance.png",
                     "station_1.png", "station_2.png"):
            with self.subTest(name), open(os.path.join(self.report, name), "rb") as handle:
                self.assertTrue(handle.read(8) == PNG_SIGNATURE)


class ReportOptionsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.run_dir = report_support.valley_run(self.folder.name)

    def projection_code(self, tif="peak_depth.tif"):
        wkt = gdal.Open(os.path.join(self.run_dir, "report", tif)).GetProjection()
        if not wkt:
            return None
        srs = osr.SpatialReference(wkt=wkt)
        srs.AutoIdentifyEPSG()
        return srs.GetAuthorityCode(None)

    def test_a_prj_beside_the_grid_file_gives_the_coordinate_system(self):
        srs = osr.SpatialReference()
        srs.ImportFromEPSG(TEST_EPSG)
        with open(os.path.join(self.run_dir, "grid.prj"), "w") as handle:
            handle.write(srs.ExportToWkt())
        status, _, err = floodreport(self.run_dir)
        self.assertEqual(status, 0, err)
        self.assertEqual(self.projection_code(), str(TEST_EPSG))
        self.assertNotIn("no coordinate system", err)

    def test_without_a_coordinate_system_the_run_is_reported_with_a_warning(self):
        status, out, err = floodreport("--quiet", cwd=self.run_dir)
        self.assertEqual(status, 0, err)
        self.assertEqual(out, "")
        self.assertIsNone(self.projection_code())
        self.assertIn("floodreport: warning: no coordinate system: give --crs EPSG:nnnn", err)

    def test_a_snapshot_never_reached_is_a_warning_not_an_error(self):
        for prefix in ("df0", "dfz", "uu0", "vv0", "rai", "dur", "max", "u00", "v00"):
            os.remove(os.path.join(self.run_dir, f"{prefix}_3h.asc"))
        status, _, err = floodreport(self.run_dir)
        self.assertEqual(status, 0, err)
        self.assertIn("snapshot 2 at 3 (df0_3h.asc and the rest) was not written by the run", err)
        duration = gdal.Open(os.path.join(self.run_dir, "report", "duration.tif"))
        self.assertEqual(duration.GetMetadataItem("SOURCE_FILE"), "dur_1h.asc")

    def test_a_raster_placed_elsewhere_than_the_grid_keeps_its_header_with_a_warning(self):
        path = os.path.join(self.run_dir, "vv0_1h.asc")
        with open(path, newline="") as handle:
            text = handle.read()
        with open(path, "w", newline="") as handle:
            handle.write(text.replace("xllcorner     250000.", "xllcorner     250100.", 1))
        status, _, err = floodreport(self.run_dir)
        self.assertEqual(status, 0, err)
        self.assertIn("floodreport: warning: vv0_1h.asc: corner (250100.00, 2570000.00) and "
                      "cell size 20 differ from the grid file's (250000.00, 2570000.00) and 20; "
                      "the raster's header is used\n", err)
        moved = gdal.Open(os.path.join(self.run_dir, "report", "snapshots", "vv0_1h.tif"))
        self.assertEqual(moved.GetGeoTransform(), (250100.0, 20.0, 0.0, 2570400.0, 0.0, -20.0))
        kept = gdal.Open(os.path.join(self.run_dir, "report", "snapshots", "vv0_3h.tif"))
        self.assertEqual(kept.GetGeoTransform()[0], 250000.0)

    def test_values_written_as_asterisks_become_no_data_with_one_warning(self):
        path = os.path.join(self.run_dir, "dur_3h.asc")
        with open(path, newline="") as handle:
            lines = handle.read().split("\n")
        lines[16] = "*******" + lines[16][7:]   # row 11 from the north, column 1
        with open(path, "w", newline="") as handle:
            handle.write("\n".join(lines))
        status, _, err = floodreport(self.run_dir)
        self.assertEqual(status, 0, err)
        self.assertEqual(err.count("dur_3h.asc: 1 values too wide for their field"), 1, err)
        for tif in ("duration.tif", os.path.join("snapshots", "dur_3h.tif")):
            with self.subTest(tif):
                _, band, values = open_geotiff(os.path.join(self.run_dir, "report", tif))
                self.assertEqual(values[10, 0], -9999.0)
                self.assertNotEqual(values[10, 1], -9999.0)

    def test_a_run_summary_fills_the_summary_table_and_its_warnings(self):
        summary = {"program": "sheetflow", "version": "1.2.3", "status": "finished",
                   "exit_status": 0, "error": None, "threads": 2, "simulated_start_s": 0,
                   "simulated_end_s": 10800, "requested_end_s": 10800, "end_reason": "end time",
                   "steps": 10801, "wall_time_s": 3.5, "cells": 587,
                   "cell_steps_per_second": 1811000.0,
                   "volumes_m3": {"inflow": 96000.0, "stored": 96500.0, "outflow": -500.0,
                                  "balance_error_percent": 0.01},
                   "peak_depth": {"value_m": 1.88, "I": 29, "J": 10, "x": 250590.0,
                                  "y": 2570190.0},
                   "most_negative_depth": None, "files_written": ["FOR100.DAT"],
                   "warnings": ["a station <outside> & the run"]}
        with open(os.path.join(self.run_dir, "run-summary.json"), "w") as handle:
            json.dump(summary, handle)
        status, _, err = floodreport(self.run_dir)
        self.assertEqual(status, 0, err)
        with open(os.path.join(self.run_dir, "report", "index.html"), encoding="utf-8") as f:
            page = f.read()
        for text in ("<td>sheetflow 1.2.3</td>",
                     "<td>0 s to 10,800 s in 10,801 steps; ended by end time</td>",
                     "<td>1.880 m at cell I=29, J=10 (x 250,590.0, y 2,570,190.0)</td>",
                     "<td>571 in the model area (the grid file&#x27;s row runs); the simulator "
                     "computes 587</td>",
                     "a station &lt;outside&gt; &amp; the run"):
            with self.subTest(text):
                self.assertIn(text, page)


class TextOutputReportTest(unittest.TestCase):
    """A run with output_mode 0: end-of-run grids as text matrices, no raster snapshot."""

    def test_text_matrices_become_geotiffs_placed_by_the_grid_file(self):
        with tempfile.TemporaryDirectory() as folder:
            run_dir = report_support.acceptance_run("sheetflow-focus-rain-closed", folder)
            status, _, err = floodreport(run_dir)
            self.assertEqual(status, 0, err)
            self.assertIn("no flood-duration raster", err)
            with open(os.path.join(run_dir, "FOR090.DAT")) as handle:
                lines = handle.read().splitlines()
            ncols, nrows = int(lines[0].split()[0]), int(lines[0].split()[1])
            label = lines.index(" FRONT(I,J)=")
            values = [float(v) for line in lines[label + 1:] for v in line.split()]
            expected = numpy.array(values).reshape(nrows, ncols)[::-1]
            dataset, band, got = open_geotiff(os.path.join(run_dir, "report",
                                                           "flood_front_time.tif"))
            self.assertEqual((dataset.RasterXSize, dataset.RasterYSize), (ncols, nrows))
            inside = got != -9999.0
            self.assertGreater(int(inside.sum()), 0)
            numpy.testing.assert_allclose(got[inside], expected[inside], rtol=0, atol=5e-7)
            self.assertEqual(band.GetUnitType(), "h")
            self.assertEqual(os.listdir(os.path.join(run_dir, "report", "snapshots")), [])


if __name__ == "__main__":
    unittest.main()
