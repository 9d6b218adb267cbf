"""floodreport --ensemble DIR: the maps and scenario table of DIR/collect/."""
import os
import re
import tempfile
import unittest

import numpy
from osgeo import gdal

from report_support import floodreport

gdal.UseExceptions()


def write_map(path, values, nodata=-9999.0):
    dataset = gdal.GetDriverByName("GTiff").Create(path, values.shape[1], values.shape[0], 1,
                                                   gdal.GDT_Float32)
    dataset.SetGeoTransform((1000.0, 10.0, 0.0, 2060.0, 0.0, -10.0))
    band = dataset.GetRasterBand(1)
    band.SetNoDataValue(nodata)
    band.WriteArray(values)
    dataset = None


class EnsembleReportTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.ensemble = os.path.join(self.folder.name, "ens")
        self.collect = os.path.join(self.ensemble, "collect")
        os.makedirs(self.collect)

    def page(self):
        with open(os.path.join(self.ensemble, "report", "index.html"), encoding="utf-8") as f:
            return f.read()

    def test_every_collected_map_and_the_scenario_table_are_shown(self):
        depth = numpy.arange(24, dtype=numpy.float32).reshape(4, 6) / 10
        depth[0, 5] = -9999.0
        for name in ("peak_depth_max.tif", "peak_depth_mean.tif", "peak_depth_q90.tif",
                     "peak_depth_q50.tif", "share_above_0.5m.tif"):
            write_map(os.path.join(self.collect, name), depth)
        with open(os.path.join(self.collect, "scenarios.csv"), "w") as handle:
            handle.write("scenario,rain_factor,status\ns001,1.0,finished\ns002,<1.5>,failed\n")
        status, out, err = floodreport("--ensemble", self.ensemble)
        self.assertEqual(status, 0, err)
        self.assertIn(os.path.join(self.ensemble, "report", "index.html"), out)
        page = self.page()
        captions = re.findall(r'<img src="data:image/png;base64,[^"]+" alt="([^"]*)"', page)
        self.assertEqual(captions, [
            "Largest peak depth of all scenarios (peak_depth_max.tif)",
            "Mean peak depth of the scenarios (peak_depth_mean.tif)",
            "Peak depth exceeded in 50 % of the scenarios (quantile 50 %) (peak_depth_q50.tif)",
            "Peak depth exceeded in 10 % of the scenarios (quantile 90 %) (peak_depth_q90.tif)",
            "Share of scenarios with a peak depth above 0.5 m (share_above_0.5m.tif)"])
        self.assertIn("<h2>Scenarios (2)</h2>", page)
        self.assertIn("<td>&lt;1.5&gt;</td>", page)
        self.assertNotRegex(page, r"<script|<link|https?://")

    def test_a_missing_table_is_a_warning_and_an_empty_collect_folder_an_error(self):
        write_map(os.path.join(self.collect, "peak_depth_max.tif"),
                  numpy.ones((3, 3), dtype=numpy.float32))
        status, _, err = floodreport("--ensemble", self.ensemble)
        self.assertEqual(status, 0, err)
        self.assertIn("floodreport: warning: scenarios.csv is missing from", err)
        os.remove(os.path.join(self.collect, "peak_depth_max.tif"))
        status, _, err = floodreport("--ensemble", self.ensemble)
        self.assertEqual(status, 1)
        self.assertEqual(err, f"floodreport: error: {self.collect}: holds neither scenarios.csv "
                              "nor an ensemble map\n")

    def test_a_damaged_map_and_a_missing_collect_folder_are_errors(self):
        with open(os.path.join(self.collect, "peak_depth_mean.tif"), "w") as handle:
            handle.write("not a GeoTIFF")
        status, _, err = floodreport("--ensemble", self.ensemble)
        self.assertEqual(status, 1)
        self.assertEqual(len(err.splitlines()), 1, err)
        self.assertTrue(err.startswith(f"floodreport: error: "
                                       f"{os.path.join(self.collect, 'peak_depth_mean.tif')}: "
                                       "cannot read the GeoTIFF"), err)
        elsewhere = os.path.join(self.folder.name, "none")
        status, _, err = floodreport("--ensemble", elsewhere)
        self.assertEqual((status, err), (1, f"floodreport: error: "
                                            f"{os.path.join(elsewhere, 'collect')}: not a "
                                            "directory; run floodens collect first\n"))


if __name__ == "__main__":
    unittest.main()
