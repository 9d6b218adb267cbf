/*
 * Turns the collected features into GeoPackage layers through GDAL. write_geopackage creates the
 * file, opens one transaction, and calls one write function per kind of layer; each of these makes
 * a LayerWriter, which creates the layer and its fields, and then fills and adds one OGR feature
 * per item. The dataset owns the layers, so it has to stay open until the last feature is added.
 * Any failure goes through fail(), which throws, and the dataset is then closed by its smart
 * pointer on the way out.
 */
#include "sheetflow/check_layers/gpkg_writer.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstdio>
#include <memory>

#include "recordio/message_text.h"
#include "recordio/recordio.h"

namespace sheetflow::check_layers {

namespace {

// Lets the Dataset pointer close the file through GDAL, both at the explicit reset in
// write_geopackage and when an exception leaves it early.
struct DatasetCloser {
  void operator()(GDALDataset* d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

// A feature made by OGRFeature::CreateFeature has to be given back through DestroyFeature, which
// frees it inside GDAL, where it was allocated.
struct FeatureDeleter {
  void operator()(OGRFeature* f) const { OGRFeature::DestroyFeature(f); }
};

// Adds GDAL's latest error text to the step that failed. Call it straight after the failing GDAL
// call, before another one replaces that text.
[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw recordio::FatalError("cannot write the check layers " + recordio::quote_input(path) +
                             ": " + what + ": " + CPLGetLastErrorMsg());
}

// A layer with its fields; features are added with add().
class LayerWriter {
 public:
  // The name is a bare pointer, used only while the constructor runs; the callers pass string
  // literals.
  struct FieldSpec {
    const char* name;
    OGRFieldType type;
  };
  // A null `srs` gives a layer without a coordinate system. The fields are created here, before
  // any feature, because feature() builds on the layer's definition as it stands.
  LayerWriter(GDALDataset& ds, const std::string& path, const char* name,
              OGRSpatialReference* srs, OGRwkbGeometryType geometry,
              std::initializer_list<FieldSpec> fields)
      : path_(path) {
    layer_ = ds.CreateLayer(name, srs, geometry, nullptr);
    if (layer_ == nullptr) fail(path, std::string("layer ") + name);
    for (const FieldSpec& column : fields) {
      OGRFieldDefn field(column.name, column.type);
      if (layer_->CreateField(&field) != OGRERR_NONE) {
        fail(path, std::string("field ") + column.name + " of layer " + name);
      }
    }
  }
  // Returns an empty feature shaped by the layer's fields. Values are then set by field name, so a
  // name in a SetField call must match the one in the layer's field list.
  std::unique_ptr<OGRFeature, FeatureDeleter> feature() const {
    return std::unique_ptr<OGRFeature, FeatureDeleter>(
        OGRFeature::CreateFeature(layer_->GetLayerDefn()));
  }
  // CreateFeature writes the feature but does not take it over; the caller's pointer still frees
  // it at the end of its loop pass.
  void add(OGRFeature& f) {
    if (layer_->CreateFeature(&f) != OGRERR_NONE) {
      fail(path_, std::string("a feature of layer ") + layer_->GetName());
    }
  }

 private:
  std::string path_;
  OGRLayer* layer_ = nullptr;
};

OGRPolygon cell_polygon(const RunControl& rc, int I, int J) {
  const Point ll = cell_lower_left(rc, I, J);
  const Point ur = cell_upper_right(rc, I, J);
  OGRLinearRing ring;
  ring.addPoint(ll.x, ll.y);
  ring.addPoint(ur.x, ll.y);
  ring.addPoint(ur.x, ur.y);
  ring.addPoint(ll.x, ur.y);
  // A ring has to end on its first point, so four corners take five points. The order is
  // counter-clockwise.
  ring.addPoint(ll.x, ll.y);
  OGRPolygon polygon;
  // addRing copies the ring, so the local one may go out of scope.
  polygon.addRing(&ring);
  return polygon;
}

OGRLineString segment(Point from, Point to) {
  OGRLineString line;
  line.addPoint(from.x, from.y);
  line.addPoint(to.x, to.y);
  return line;
}

void write_cells(GDALDataset& ds, const std::string& path, OGRSpatialReference* srs,
                 const CheckFeatures& in, const RunControl& rc) {
  LayerWriter layer(ds, path, "cells", srs, wkbPolygon,
                    {{"row", OFTInteger}, {"col", OFTInteger}, {"ground", OFTReal},
                     {"roughness", OFTReal}, {"cover", OFTReal}, {"sweeps", OFTString}});
  for (const CellFeature& c : in.cells) {
    auto f = layer.feature();
    f->SetField("row", c.row);
    f->SetField("col", c.col);
    f->SetField("ground", c.ground);
    f->SetField("roughness", c.roughness);
    f->SetField("cover", c.cover);
    f->SetField("sweeps", c.sweeps.c_str());
    OGRPolygon polygon = cell_polygon(rc, c.col, c.row);
    // SetGeometry stores a copy, which is why a polygon on the stack will do. The other write
    // functions rely on the same.
    f->SetGeometry(&polygon);
    layer.add(*f);
  }
}

void write_structures(GDALDataset& ds, const std::string& path, OGRSpatialReference* srs,
                      const CheckFeatures& in) {
  LayerWriter layer(ds, path, "structures", srs, wkbLineString,
                    {{"kind", OFTString}, {"type", OFTInteger}, {"level", OFTReal},
                     {"width", OFTReal}, {"coefficient", OFTReal}, {"face", OFTString},
                     {"i", OFTInteger}, {"j", OFTInteger}});
  // A face that carries two kinds comes out as two features, told apart by `kind`.
  for (const StructureFeature& s : in.structures) {
    auto f = layer.feature();
    f->SetField("kind", s.kind.c_str());
    f->SetField("type", s.type);
    f->SetField("level", s.level);
    f->SetField("width", s.width);
    f->SetField("coefficient", s.coefficient);
    // "x" marks a face between two neighbours in one row; the i and j fields hold its doubled
    // index, not a column and row.
    f->SetField("face", s.x_face ? "x" : "y");
    f->SetField("i", s.i);
    f->SetField("j", s.j);
    OGRLineString line = segment(s.from, s.to);
    f->SetGeometry(&line);
    layer.add(*f);
  }
}

void write_open_faces(GDALDataset& ds, const std::string& path, OGRSpatialReference* srs,
                      const CheckFeatures& in) {
  LayerWriter layer(ds, path, "open_faces", srs, wkbLineString,
                    {{"side", OFTString}, {"level", OFTReal}, {"width", OFTReal},
                     {"face", OFTString}, {"i", OFTInteger}, {"j", OFTInteger}});
  for (const OpenFaceFeature& o : in.open_faces) {
    auto f = layer.feature();
    f->SetField("side", o.side.c_str());
    f->SetField("level", o.level);
    f->SetField("width", o.width);
    f->SetField("face", o.x_face ? "x" : "y");
    f->SetField("i", o.i);
    f->SetField("j", o.j);
    OGRLineString line = segment(o.from, o.to);
    f->SetGeometry(&line);
    layer.add(*f);
  }
}

// Serves four layers, stations, gauges, pumps and inflows, which share one set of fields; `name`
// is the layer's name, while the field "name" is filled for stations only.
void write_sites(GDALDataset& ds, const std::string& path, OGRSpatialReference* srs,
                 const char* name, const std::vector<SiteFeature>& sites) {
  LayerWriter layer(ds, path, name, srs, wkbPoint,
                    {{"number", OFTInteger}, {"name", OFTString}, {"row", OFTInteger},
                     {"col", OFTInteger}, {"ground", OFTReal}});
  for (const SiteFeature& s : sites) {
    auto f = layer.feature();
    f->SetField("number", s.number);
    f->SetField("name", s.name.c_str());
    f->SetField("row", s.row);
    f->SetField("col", s.col);
    f->SetField("ground", s.ground);
    // The point is the site's own position, so for a gauge it need not be the centre of the cell
    // given by row and col.
    OGRPoint point(s.at.x, s.at.y);
    f->SetGeometry(&point);
    layer.add(*f);
  }
}

void write_gauge_areas(GDALDataset& ds, const std::string& path, OGRSpatialReference* srs,
                       const CheckFeatures& in, const RunControl& rc) {
  LayerWriter layer(ds, path, "gauge_areas", srs, wkbMultiPolygon,
                    {{"gauge", OFTInteger}, {"cells", OFTInteger}});
  for (const GaugeArea& area : in.gauge_areas) {
    // A gauge that no cell takes its rain from gets no feature here, though it still appears in
    // the gauges layer.
    if (area.cells.empty()) continue;
    OGRMultiPolygon cells;
    for (const CellFeature& c : area.cells) {
      OGRPolygon polygon = cell_polygon(rc, c.col, c.row);
      cells.addGeometry(&polygon);
    }
    // One outline per gauge: the cells merged.
    std::unique_ptr<OGRGeometry> merged(cells.UnionCascaded());
    // UnionCascaded returns null when the merge fails.
    if (merged == nullptr) fail(path, "the area of gauge " + std::to_string(area.gauge));
    // forceToMultiPolygon takes over its argument, hence release(). It is needed because cells
    // that join into one piece merge to a plain polygon, while the layer is declared as
    // multipolygon: two cells sharing an edge become a multipolygon of one part.
    std::unique_ptr<OGRGeometry> multi(OGRGeometryFactory::forceToMultiPolygon(merged.release()));
    auto f = layer.feature();
    f->SetField("gauge", area.gauge);
    // The number of cells before merging, as the merged outline no longer shows it.
    f->SetField("cells", static_cast<int>(area.cells.size()));
    f->SetGeometry(multi.get());
    layer.add(*f);
  }
}

void write_break_faces(GDALDataset& ds, const std::string& path, OGRSpatialReference* srs,
                       const CheckFeatures& in) {
  LayerWriter layer(ds, path, "break_faces", srs, wkbLineString,
                    {{"number", OFTInteger}, {"file", OFTString}, {"row", OFTInteger},
                     {"col", OFTInteger}, {"side", OFTString}, {"width", OFTReal},
                     {"inflow", OFTInteger}});
  for (const BreakFaceFeature& b : in.break_faces) {
    auto f = layer.feature();
    f->SetField("number", b.number);
    f->SetField("file", b.file.c_str());
    f->SetField("row", b.row);
    f->SetField("col", b.col);
    f->SetField("side", b.side.c_str());
    f->SetField("width", b.width);
    // Stored as 1 or 0, since the field is a plain integer.
    f->SetField("inflow", b.takes_inflow ? 1 : 0);
    OGRLineString line = segment(b.from, b.to);
    f->SetGeometry(&line);
    layer.add(*f);
  }
}

}  // namespace

void write_geopackage(const CheckFeatures& features, const RunControl& rc, const std::string& path,
                      const std::string& crs_wkt) {
  // Drivers have to be registered before GetDriverByName can find one.
  GDALAllRegister();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
  if (driver == nullptr) fail(path, "GDAL has no GeoPackage driver");
  std::remove(path.c_str());
  // Zero sizes, zero bands and GDT_Unknown ask for a file with vector layers and no raster.
  Dataset ds(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  if (ds == nullptr) fail(path, "cannot create it");
  OGRSpatialReference srs;
  OGRSpatialReference* crs = nullptr;
  if (!crs_wkt.empty()) {
    // Keeps x before y even where the coordinate system itself defines northing or latitude first,
    // matching how the points are added.
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (srs.importFromWkt(crs_wkt.c_str()) != OGRERR_NONE) fail(path, "the coordinate system");
    crs = &srs;
  }
  // One transaction spans all layers, so the inserts, one for every cell at least, are not each
  // committed on their own.
  if (ds->StartTransaction() != OGRERR_NONE) fail(path, "cannot start writing");
  write_cells(*ds, path, crs, features, rc);
  write_structures(*ds, path, crs, features);
  write_open_faces(*ds, path, crs, features);
  write_sites(*ds, path, crs, "stations", features.stations);
  write_sites(*ds, path, crs, "gauges", features.gauges);
  write_gauge_areas(*ds, path, crs, features, rc);
  write_sites(*ds, path, crs, "pumps", features.pumps);
  write_sites(*ds, path, crs, "inflows", features.inflows);
  write_break_faces(*ds, path, crs, features);
  if (ds->CommitTransaction() != OGRERR_NONE) fail(path, "cannot finish writing");
  // Closing writes the file out; a failure shows as an error GDAL records.
  CPLErrorReset();
  // The deleter drops what GDALClose reports, so a failure is read from GDAL's error state. The
  // reset just above keeps an earlier error from being taken for one of closing; warnings pass.
  ds.reset();
  if (CPLGetLastErrorType() >= CE_Failure) fail(path, "cannot close it");
}

}  // namespace sheetflow::check_layers
