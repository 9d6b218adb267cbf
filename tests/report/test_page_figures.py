"""What the run's page says: one row per quantity, each named and taken from one place; the
balance table from run-summary.json when the run keeps one; the per-cell maxima as GeoTIFFs
and maps; no map of a grid the run never filled."""
import html
import json
import os
import re
import tempfile
import unittest

import numpy
from osgeo import gdal

import report_support
from report_support import ascii_raster_values, floodreport

gdal.UseExceptions()


def summary_table(page):
    """(label, value) rows of the page's run summary table, unescaped."""
    table = page.split("<h2>Run summary</h2>", 1)[1].split("</table>", 1)[0]
    return [(html.unescape(a), html.unescape(b))
            for a, b in re.findall(r"<tr><td>(.*?)</td><td>(.*?)</td></tr>", table)]


def map_captions(page):
    return [html.unescape(alt) for alt in re.findall(r'<img src="[^"]*" alt="([^"]*)"', page)]


def read_page(run_dir):
    with open(os.path.join(run_dir, "report", "index.html"), encoding="utf-8") as handle:
        return handle.read()


def write_maxima_raster(path, values, width, digits, nodata=-9999):
    """An ESRI ASCII grid as sheetflow --maxima writes it: the header with the corner and
    cell size to the digits of a double, then a row per record in fields of `width`
    columns (F10.3 or F12.1); NaN is written as "nan" and a value too wide as asterisks."""
    nrows, ncols = values.shape
    with open(path, "w") as handle:
        handle.write(f"ncols         {ncols}\nnrows         {nrows}\n"
                     "xllcorner     250000.000000000000\nyllcorner     2570000.000000000000\n"
                     f"cellsize      20.000000000000\nNODATA_value  {nodata}\n")
        for row in values:
            fields = []
            for v in row:
                text = f"{v:{width}.{digits}f}" if numpy.isfinite(v) else "nan".rjust(width)
                fields.append(text if len(text) == width else "*" * width)
            handle.write("".join(fields) + "\n")


class OneValuePerQuantityTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.run_dir = report_support.valley_run(cls.folder.name)
        cls.status, _, cls.err = floodreport(cls.run_dir)
        cls.page = read_page(cls.run_dir)
        cls.rows = summary_table(cls.page)
        with open(os.path.join(cls.run_dir, "run-summary.json"), encoding="utf-8") as handle:
            cls.summary = json.load(handle)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_each_quantity_has_one_row_and_peak_depth_is_given_once(self):
        self.assertEqual(self.status, 0, self.err)
        labels = [label for label, _ in self.rows]
        self.assertEqual(len(labels), len(set(labels)), labels)
        peak = self.summary["peak_depth"]
        depth_rows = [r for r in self.rows if "peak depth" in r[0]]
        self.assertEqual(depth_rows, [(
            "largest peak depth", f"{peak['value_m']:.3f} m at cell I={peak['I']}, "
                                  f"J={peak['J']} (x {peak['x']:,.1f}, y {peak['y']:,.1f})")])
        # The summary's volumes are the balance table's last row; they are not repeated.
        self.assertFalse([r for r in self.rows if "volume" in r[0]], self.rows)

    def test_the_cell_counts_are_named_and_reconciled(self):
        # 571 cells are in the grid file's row runs; the run computes 545: the 26 in the last
        # column or row, which gridprep and sheetflow both warn about, are left out.
        self.assertEqual(self.summary["cells"], 545)
        self.assertIn(("cells", "571 in the model area (the grid file's row runs); the "
                                "simulator computes 545: the 26 in the last column or the last "
                                "row of the grid are left out by its sweeps"), self.rows)

    def test_warnings_and_the_balance_come_before_the_maps(self):
        warnings = len(self.summary["warnings"]) + 1   # and: no coordinate system
        order = [self.page.index(h) for h in (f"<h2>Warnings ({warnings})</h2>",
                                              "<h2>Volume balance</h2>", "<h2>Run summary</h2>",
                                              "<h2>Maps</h2>")]
        self.assertEqual(order, sorted(order))
        balance = self.page.split("<h2>Volume balance</h2>", 1)[1].split("</table>", 1)[0]
        last = re.findall(r"<td[^>]*>(.*?)</td>", re.findall(r"<tr>(.*?)</tr>", balance)[-1])
        if "balance" in self.summary:
            # The run keeps its balance: the table's last row is the summary's last entry.
            end = self.summary["balance"][-1]
            self.assertEqual(last[0], f"{end['time_s'] / 3600:.3f}")
            self.assertEqual(last[8], f"{end['stored_m3']:,.2f}")
        else:
            # FOR100.DAT's last record, read here on its own (F8.3, 4F15.2).
            with open(os.path.join(self.run_dir, "FOR100.DAT")) as handle:
                record = handle.read().splitlines()[-1]
            fields = [float(record[:8])] + [float(record[8 + 15 * k:23 + 15 * k])
                                            for k in range(4)]
            self.assertIn("<th>inflow less stored (m³)</th>", balance)
            self.assertEqual(last, [f"{fields[0]:.3f}"] + [f"{v:,.2f}" for v in fields[1:]])

    def test_a_time_of_peak_grid_the_run_never_fills_gives_no_geotiff_and_no_map(self):
        _, values = ascii_raster_values(os.path.join(self.run_dir, "FOR085.DAT"))
        self.assertTrue((values == 0).all())
        self.assertFalse(os.path.exists(os.path.join(self.run_dir, "report",
                                                     "time_of_peak.tif")))
        self.assertIn("FOR085.DAT holds 0 on every cell: the run does not fill it", self.page)
        self.assertFalse([c for c in map_captions(self.page) if "peak" in c and "ime" in c])

    def test_the_front_time_map_shows_its_two_snapshot_times_as_classes(self):
        caption = [c for c in map_captions(self.page) if c.startswith("Flood-front time")]
        self.assertEqual(len(caption), 1)
        self.assertIn("2 class(es)", caption[0])


class FiguresFromTheRunSummaryTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.run_dir = report_support.valley_run(self.folder.name)

    def rewrite_summary(self, **changes):
        path = os.path.join(self.run_dir, "run-summary.json")
        with open(path, encoding="utf-8") as handle:
            summary = json.load(handle)
        summary.update(changes)
        with open(path, "w", encoding="utf-8") as handle:
            json.dump(summary, handle)

    def test_the_balance_and_the_time_step_check_of_the_summary_are_shown(self):
        entry = {"time_s": 1800, "rain_m3": 120.5, "inflow_m3": 0, "break_m3": 4000.25,
                 "boundary_in_m3": 0, "boundary_out_m3": 310.0, "pumped_m3": 60.0,
                 "clipped_m3": 0.5, "stored_m3": 3751.0, "residual_m3": 0.25,
                 "residual_percent": 0.00607}
        self.rewrite_summary(balance=[entry, dict(entry, time_s=3600.0, stored_m3=1e999),
                                      dict(entry, time_s=5400.0, residual_m3=-1.2951e-09,
                                           residual_percent=-1.3306e-12)],
                             time_step_check={"max_courant": 0.7123, "max_courant_step": 812,
                                              "max_courant_cell": {"I": 12, "J": 7},
                                              "oscillation": 0.031, "oscillation_step": 900,
                                              "oscillation_cell": {"I": 3, "J": 4},
                                              "suggested_time_step_s": 0.5})
        status, _, err = floodreport(self.run_dir)
        self.assertEqual(status, 0, err)
        page = read_page(self.run_dir)
        balance = page.split("<h2>Volume balance</h2>", 1)[1].split("</table>", 1)[0]
        headers = re.findall(r"<th>(.*?)</th>", balance)
        self.assertEqual(headers, ["time (h)", "rain (m³)", "point inflows (m³)",
                                   "dike breaks (m³)", "in over open boundaries (m³)",
                                   "out over open boundaries (m³)", "pumped out (m³)",
                                   "added by clipping negative depths (m³)",
                                   "stored on the grid (m³)", "residual (m³)", "residual (%)"])
        rows = [re.findall(r"<td[^>]*>(.*?)</td>", r)
                for r in re.findall(r"<tr>(.*?)</tr>", balance)[1:]]
        self.assertEqual(rows[0], ["0.500", "120.50", "0.00", "4,000.25", "0.00", "310.00",
                                   "60.00", "0.50", "3,751.00", "0.25", "0.006"])
        self.assertEqual(rows[1][0], "1.000")
        self.assertEqual(rows[1][8], "not finite")
        # Residuals at round-off are shown as such, never as "-0.00".
        self.assertEqual(rows[2][9:], ["-1.3e-09", "-1.3e-12"])
        captions = map_captions(page)
        self.assertIn("Volume balance over time (run-summary.json)", captions)
        self.assertNotIn("Volume balance over time (FOR100.DAT)", captions)
        self.assertIn("run-summary.json: balance[1].stored_m3 is not a finite number", err)
        rows = dict(summary_table(page))
        self.assertEqual(rows["largest Courant number"], "0.712 at step 812, cell I=12, J=7")
        self.assertEqual(rows["oscillation of the depth field (share of the odd-even mode)"],
                         "0.031 at step 900, cell I=3, J=4")
        self.assertEqual(rows["time step that keeps both under their limits"], "0.500 s")
        # With the closed balance in the table, the old figure that mixed boundary outflow
        # into the error is not shown.
        self.assertFalse([k for k in rows if "in % of inflow" in k], rows)


class MaximaTest(unittest.TestCase):
    """The per-cell maxima that sheetflow writes with --maxima, given here as files made by
    the test in the example's run directory."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.run_dir = report_support.valley_run(cls.folder.name)
        _, peak = ascii_raster_values(os.path.join(cls.run_dir, "FOR080.DAT"))
        _, colidx = ascii_raster_values(os.path.join(cls.run_dir, "colidx.asc"))
        cls.inside = colidx != -9999
        rows, cols = numpy.indices(peak.shape)
        cls.depth = numpy.where(cls.inside, peak + 0.0004, -9999.0)
        cls.speed = numpy.where(cls.inside, 0.01 * cols + 0.001 * rows, -9999.0)
        cls.speed[3, 4] = numpy.nan       # a cell where the run blew up
        cls.hazard = numpy.where(cls.inside, cls.depth * (cls.speed + 0.5), -9999.0)
        cls.hazard[5, 6] = 1.5e7          # too wide for F10.3: asterisks
        cls.time = numpy.where(cls.inside, 36.0 * cols + 1.5, -9999.0)
        for name, values, width, digits in (("max_depth.asc", cls.depth, 10, 3),
                                            ("max_speed.asc", cls.speed, 10, 3),
                                            ("max_hazard.asc", cls.hazard, 10, 3),
                                            ("time_of_max_depth.asc", cls.time, 12, 1)):
            write_maxima_raster(os.path.join(cls.run_dir, name), values, width, digits)
            values[...] = numpy.round(values, digits)   # as the file holds them
        cls.hazard[5, 6] = numpy.nan      # no-data in the outputs
        with open(os.path.join(cls.run_dir, "run-summary.json"), encoding="utf-8") as handle:
            summary = json.load(handle)
        summary["maxima_files"] = ["max_depth.asc", "max_speed.asc", "max_hazard.asc",
                                   "time_of_max_depth.asc", "max_volume.asc"]
        with open(os.path.join(cls.run_dir, "run-summary.json"), "w") as handle:
            json.dump(summary, handle)
        cls.status, _, cls.err = floodreport(cls.run_dir)
        cls.page = read_page(cls.run_dir)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_each_maximum_becomes_a_geotiff_with_its_values(self):
        self.assertEqual(self.status, 0, self.err)
        for tif, expected, unit in (("max_depth.tif", self.depth, "m"),
                                    ("max_speed.tif", self.speed, "m/s"),
                                    ("max_hazard.tif", self.hazard, "m²/s"),
                                    ("time_of_max_depth.tif", self.time, "s")):
            with self.subTest(tif):
                dataset = gdal.Open(os.path.join(self.run_dir, "report", tif))
                band = dataset.GetRasterBand(1)
                got = band.ReadAsArray()
                self.assertEqual(dataset.GetGeoTransform(),
                                 (250000.0, 20.0, 0.0, 2570400.0, 0.0, -20.0))
                self.assertEqual(band.GetUnitType(), unit)
                finite = self.inside & numpy.isfinite(expected)
                numpy.testing.assert_allclose(got[finite], expected[finite], rtol=0, atol=1e-4)
                self.assertTrue((got[~finite] == -9999.0).all())

    def test_the_maxima_are_in_the_netcdf_file(self):
        path = os.path.join(self.run_dir, "report", "results.nc")
        for variable, expected in (("max_depth", self.depth), ("max_speed", self.speed),
                                   ("max_hazard", self.hazard),
                                   ("time_of_max_depth", self.time)):
            with self.subTest(variable):
                dataset = gdal.Open(f'NETCDF:"{path}":{variable}')
                got = dataset.GetRasterBand(1).ReadAsArray()
                finite = self.inside & numpy.isfinite(expected)
                numpy.testing.assert_allclose(got[finite], expected[finite], rtol=0, atol=1e-4)
                self.assertTrue((got[~finite] == -9999.0).all())

    def test_a_non_finite_maximum_and_a_missing_listed_file_are_warnings(self):
        self.assertIn("floodreport: warning: max_speed.asc: 1 value(s) not finite, the first "
                      'at line 10 value 5 ("nan"): no-data in the GeoTIFF, blank on the map\n',
                      self.err)
        self.assertIn("floodreport: warning: max_hazard.asc: 2 value(s) not finite, the first "
                      'at line 10 value 5 ("nan"): no-data in the GeoTIFF, blank on the map\n',
                      self.err)
        self.assertIn('floodreport: warning: run-summary.json lists the maxima file '
                      '"max_volume.asc", which is not in the run directory\n', self.err)

    def test_one_map_per_quantity_and_peak_depth_from_the_maxima(self):
        captions = map_captions(self.page)
        for start, source in (("Peak depth (m)", "max_depth.asc"),
                              ("Peak speed (m/s)", "max_speed.asc"),
                              ("Peak of depth x (speed + 0.5)", "max_hazard.asc"),
                              ("Time of the peak depth (h)", "time_of_max_depth.asc")):
            with self.subTest(start):
                found = [c for c in captions if c.startswith(start)]
                self.assertEqual(len(found), 1, captions)
                self.assertTrue(found[0].endswith(f"(from {source})"), found[0])

    def test_the_summary_gives_the_largest_speed_and_hazard_with_their_cells(self):
        rows = dict(summary_table(self.page))
        masked = numpy.where(self.inside & numpy.isfinite(self.speed), self.speed, -1)
        row, col = numpy.unravel_index(numpy.argmax(masked), masked.shape)
        self.assertEqual(rows["largest peak speed"],
                         f"{masked[row, col]:.3f} m/s at cell I={col + 1}, J={20 - row} "
                         "(from max_speed.asc)")
        self.assertTrue(rows["largest peak of depth x (speed + 0.5)"].endswith(
            "(from max_hazard.asc)"))
        # The summary's own peak depth stays the one figure of peak depth.
        self.assertEqual(len([k for k in rows if "peak depth" in k]), 1)


if __name__ == "__main__":
    unittest.main()
