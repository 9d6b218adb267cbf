"""results.nc: the example's snapshot rasters on a CF time axis and its end-of-run grids,
opened with GDAL as QGIS opens it (one subdataset per variable) and through GDAL's
multidimensional API, and checked against the ASCII outputs."""
import os
import tempfile
import unittest

import numpy
from osgeo import gdal, osr

import report_support
from report_support import ascii_raster_values, floodreport

gdal.UseExceptions()
TEST_EPSG = 32651


def attributes(array):
    """The variable's attributes; GDAL gives "units" through GetUnit()."""
    found = {a.GetName(): a.Read() for a in array.GetAttributes()}
    if hasattr(array, "GetUnit") and array.GetUnit():
        found["units"] = array.GetUnit()
    return found


class ResultsNetcdfTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.run_dir = report_support.valley_run(cls.folder.name)
        status, _, err = floodreport("--crs", f"EPSG:{TEST_EPSG}", cls.run_dir)
        if status != 0:
            raise RuntimeError(f"floodreport failed: {err}")
        cls.path = os.path.join(cls.run_dir, "report", "results.nc")
        _, colidx = ascii_raster_values(os.path.join(cls.run_dir, "colidx.asc"))
        cls.inside = colidx != -9999

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_time_axis_follows_the_cf_conventions(self):
        root = gdal.OpenEx(self.path, gdal.OF_MULTIDIM_RASTER).GetRootGroup()
        self.assertEqual(attributes(root)["Conventions"], "CF-1.8")
        time = root.OpenMDArray("time")
        self.assertEqual(time.ReadAsArray().tolist(), [3600.0, 10800.0])   # 1 h and 3 h
        found = attributes(time)
        self.assertEqual({k: found.get(k) for k in ("standard_name", "units", "calendar",
                                                    "axis")},
                         {"standard_name": "time", "units": "seconds since 1970-01-01 00:00:00",
                          "calendar": "standard", "axis": "T"})
        depth = root.OpenMDArray("depth")
        self.assertEqual([d.GetName() for d in depth.GetDimensions()], ["time", "y", "x"])
        self.assertEqual(attributes(depth)["units"], "m")
        for axis, name, first in (("Y", "y", 2570390.0), ("X", "x", 250010.0)):
            with self.subTest(axis):
                coordinate = root.OpenMDArray(name)
                self.assertEqual(attributes(coordinate)["axis"], axis)
                self.assertEqual(attributes(coordinate)["units"], "m")
                self.assertEqual(coordinate.ReadAsArray()[0], first)   # the first centre

    def test_each_variable_opens_as_gdal_raster_with_the_outputs_values(self):
        cases = [("depth", 1, "df0_1h.asc"), ("depth", 2, "df0_3h.asc"),
                 ("water_level", 2, "dfz_3h.asc"), ("x_velocity", 1, "uu0_1h.asc"),
                 ("flood_duration", 2, "dur_3h.asc"), ("peak_depth", 1, "FOR080.DAT")]
        for variable, band_number, source in cases:
            with self.subTest(variable=variable, band=band_number):
                dataset = gdal.Open(f'NETCDF:"{self.path}":{variable}')
                self.assertEqual((dataset.RasterXSize, dataset.RasterYSize), (30, 20))
                self.assertEqual(dataset.GetGeoTransform(),
                                 (250000.0, 20.0, 0.0, 2570400.0, 0.0, -20.0))
                srs = osr.SpatialReference(wkt=dataset.GetProjection())
                srs.AutoIdentifyEPSG()
                self.assertEqual(srs.GetAuthorityCode(None), str(TEST_EPSG))
                band = dataset.GetRasterBand(band_number)
                got = band.ReadAsArray()
                _, expected = ascii_raster_values(os.path.join(self.run_dir, source))
                numpy.testing.assert_allclose(got[self.inside], expected[self.inside], rtol=0,
                                              atol=5e-6)
                self.assertEqual(band.GetNoDataValue(), -9999.0)
                self.assertTrue((got[~self.inside] == -9999.0).all())

    def test_times_are_in_seconds_and_unfilled_grids_are_left_out(self):
        dataset = gdal.Open(f'NETCDF:"{self.path}":flood_front_time')
        got = dataset.GetRasterBand(1).ReadAsArray()
        _, hours = ascii_raster_values(os.path.join(self.run_dir, "FOR090.DAT"))
        numpy.testing.assert_allclose(got[self.inside], hours[self.inside] * 3600.0, rtol=0,
                                      atol=1e-2)
        names = gdal.Open(self.path).GetMetadata("SUBDATASETS")
        variables = sorted(v.rsplit(":", 1)[1] for k, v in names.items() if k.endswith("NAME"))
        self.assertEqual(variables, sorted(["depth", "water_level", "x_velocity", "y_velocity",
                                            "rain", "flood_duration", "peak_depth_so_far",
                                            "x_velocity_east_face", "y_velocity_north_face",
                                            "peak_depth", "flood_front_time"]))


if __name__ == "__main__":
    unittest.main()
