#!/usr/bin/env python3
"""Makes the GIS inputs of this example as a GIS user would have them: a GeoTIFF terrain of
10 m pixels and a GeoPackage with the walls, weir and culvert, the rain gauges, the breach, the
output stations, a pump and the land use, all in TWD97 / TM2 (EPSG:3826).

    make_gis_inputs.py [FOLDER]    (default: this script's folder)
"""
import os
import sys

import numpy
from osgeo import gdal, ogr, osr

gdal.UseExceptions()
ogr.UseExceptions()

X0, Y0 = 250000.0, 2570000.0  # lower-left corner of the terrain
PIXEL = 10.0
NCOLS, NROWS = 60, 40          # 600 m x 400 m
WALL_X = X0 + 400.0            # on a grid line of the 20 m model cells


def crs():
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(3826)
    srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return srs


def terrain(folder):
    """A valley that falls 2 m from west to east, its floor along y = 200 m, slopes rising 2 m
    to the north and south edges."""
    x = X0 + (numpy.arange(NCOLS) + 0.5) * PIXEL
    y = Y0 + NROWS * PIXEL - (numpy.arange(NROWS) + 0.5) * PIXEL  # northern row first
    xx, yy = numpy.meshgrid(x - X0, y - Y0)
    z = 10.5 - xx / 300.0 + numpy.abs(yy - 200.0) / 100.0
    raster = gdal.GetDriverByName("GTiff").Create(os.path.join(folder, "terrain.tif"), NCOLS,
                                                  NROWS, 1, gdal.GDT_Float32)
    raster.SetGeoTransform((X0, PIXEL, 0.0, Y0 + NROWS * PIXEL, 0.0, -PIXEL))
    raster.SetProjection(crs().ExportToWkt())
    band = raster.GetRasterBand(1)
    band.SetNoDataValue(-9999.0)
    band.WriteArray(z.astype(numpy.float32))
    raster = None


def add_layer(data, name, geometry, fields, features):
    layer = data.CreateLayer(name, crs(), geometry)
    for field_name, kind in fields:
        layer.CreateField(ogr.FieldDefn(field_name, kind))
    for values, wkt in features:
        feature = ogr.Feature(layer.GetLayerDefn())
        for (field_name, _), value in zip(fields, values):
            feature.SetField(field_name, value)
        feature.SetGeometry(ogr.CreateGeometryFromWkt(wkt))
        layer.CreateFeature(feature)


def geopackage(folder):
    path = os.path.join(folder, "valley.gpkg")
    if os.path.exists(path):
        os.remove(path)
    data = ogr.GetDriverByName("GPKG").CreateDataSource(path)
    w = WALL_X
    add_layer(data, "structures", ogr.wkbLineString,
              [("kind", ogr.OFTString), ("crest", ogr.OFTReal), ("width", ogr.OFTReal),
               ("coef", ogr.OFTReal)],
              [(("wall", 15.0, 0.0, 0.5), f"LINESTRING ({w} {Y0}, {w} {Y0 + 180})"),
               (("weir", 9.4, 0.0, 0.5), f"LINESTRING ({w} {Y0 + 180}, {w} {Y0 + 240})"),
               (("wall", 15.0, 0.0, 0.5), f"LINESTRING ({w} {Y0 + 240}, {w} {Y0 + 400})"),
               (("culvert", 1.0, 2.0, 0.6), f"LINESTRING ({w} {Y0 + 200}, {w} {Y0 + 220})")])
    add_layer(data, "gauges", ogr.wkbPoint, [("name", ogr.OFTString)],
              [(("north",), f"POINT ({X0 + 180} {Y0 + 300})"),
               (("south",), f"POINT ({X0 + 420} {Y0 + 80})")])
    # The breach in the dike on the west edge of the valley floor.
    add_layer(data, "breach", ogr.wkbPoint, [("side", ogr.OFTString)],
              [(("west",), f"POINT ({X0 + 2} {Y0 + 190})")])
    add_layer(data, "stations", ogr.wkbPoint, [("name", ogr.OFTString)],
              [(("midvalley",), f"POINT ({X0 + 310} {Y0 + 210})"),
               (("outlet",), f"POINT ({X0 + 550} {Y0 + 210})")])
    add_layer(data, "pumps", ogr.wkbPoint,
              [("discharge", ogr.OFTReal), ("start_stage", ogr.OFTReal),
               ("failure_stage", ogr.OFTReal), ("start_time", ogr.OFTReal),
               ("failure_time", ogr.OFTReal)],
              [((0.2, 9.0, 12.0, 0.5, 2.5), f"POINT ({X0 + 390} {Y0 + 210})")])
    add_layer(data, "landuse", ogr.wkbPolygon, [("manning", ogr.OFTReal), ("cover", ogr.OFTReal)],
              [((0.08, 0.0), f"POLYGON (({X0} {Y0 + 300}, {X0 + 600} {Y0 + 300}, "
                             f"{X0 + 600} {Y0 + 400}, {X0} {Y0 + 400}, {X0} {Y0 + 300}))"),
               ((0.05, 0.3), f"POLYGON (({X0 + 440} {Y0 + 120}, {X0 + 520} {Y0 + 120}, "
                             f"{X0 + 520} {Y0 + 180}, {X0 + 440} {Y0 + 180}, "
                             f"{X0 + 440} {Y0 + 120}))")])
    data = None


def main(argv):
    folder = argv[0] if argv else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    terrain(folder)
    geopackage(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
