// Reads the parameter file in its fixed order; area rasters are applied as they are named.
#include "gridprep/parameter_file.h"

#include <string>

#include "gridprep/areas.h"
#include "gridprep/files.h"
#include "gridprep/input_warnings.h"
#include "gridprep/raster_input.h"
#include "recordio/input_layouts.h"
#include "recordio/message_text.h"
#include "recordio/recordio.h"

namespace gridprep {
namespace {

// Skips one line of text (a title or a section heading).
void skip_line() {
  // The layout has no data item, so the text of the line is not looked at; only its place in the
  // file matters.
  static const recordio::Layout kSkipLine("(1X)");
  recordio::read(kParameterUnit, kSkipLine);
}

// Reads a count record: a tag (any two characters) and the count.
int read_count() {
  // The count is returned unchecked: read_class_table refuses one out of range, while
  // read_area_list takes zero or a negative count as no areas.
  static const recordio::Layout kCountRecord(recordio::input_layouts::parameter_count);
  std::string tag(2, ' ');
  int count = 0;
  recordio::read(kParameterUnit, kCountRecord, tag, count);
  return count;
}

// "params.dat record 7", for warnings about the record just read.
std::string parameter_record() {
  // Call this before the next read from the parameter unit, since the record number moves on with
  // it.
  std::string text(1, '"');
  text.append(recordio::unit_name(kParameterUnit)).append("\" record ");
  return text.append(std::to_string(recordio::record_number(kParameterUnit)));
}

std::string trimmed(const std::string& name) {
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

void refuse_class_count(int nclass) {
  throw recordio::FatalError(recordio::record_place(kParameterUnit) + ": elevation class count " +
                             std::to_string(nclass) + " is outside 1 .. " +
                             std::to_string(kMaxClasses));
}

}  // namespace

ClassTable read_class_table() {
  static const recordio::Layout kClassRecord(recordio::input_layouts::parameter_class);
  skip_line();
  ClassTable classes;
  classes.nclass = read_count();
  // This has to come before the arrays are sized and the loop indexes them with the count.
  if (classes.nclass < 1 || classes.nclass > kMaxClasses) refuse_class_count(classes.nclass);
  classes.zclass.resize(1, classes.nclass, 0.0f);
  classes.mclass.resize(1, classes.nclass, 0.0f);
  std::string tag(2, ' ');
  for (int k = 1; k <= classes.nclass; ++k) {
    recordio::read(kParameterUnit, kClassRecord, tag, classes.zclass(k), classes.mclass(k));
    warn_if_roughness_not_positive(classes.mclass(k), "elevation class " + std::to_string(k) +
                                                          " of " + parameter_record());
  }
  return classes;
}

// Continues from wherever the previous read left the parameter unit, so the calls must follow the
// order of the file: read_class_table, then "rman", then "rcov". The label does not select a
// section; it sets the console text and whether roughness is checked.
void read_area_list(const char* label, recordio::Grid2<float>& field, const Options& options) {
  static const recordio::Layout kAreaName("(A20)");
  static const recordio::Layout kAreaValue(recordio::input_layouts::parameter_area_value);
  static const recordio::Layout kValueLine("(A5, F16.4)");
  skip_line();
  const int count = read_count();
  const std::string console_label = std::string(label) + "=";
  for (int area = 1; area <= count; ++area) {
    // Both texts are made afresh for each area, so nothing of the previous name can remain in the
    // field.
    std::string name(20, ' ');
    std::string tag(2, ' ');
    float value = 0.0f;
    recordio::read(kParameterUnit, kAreaName, name);
    recordio::read(kParameterUnit, kAreaValue, tag, value);
    recordio::write(recordio::kConsole, kValueLine, console_label, value);
    // Only roughness values are checked for sign; a cover value of zero or less is accepted
    // without a message.
    if (std::string(label) == "rman") {
      warn_if_roughness_not_positive(value, "roughness area \"" + trimmed(name) + "\" of " +
                                                parameter_record());
    }
    const AreaRaster raster = read_area_raster(name, options);
    // The terrain header is not known yet, so only the area's header is kept for
    // check_area_rasters. The cell values are applied at once and freed at the end of the round,
    // which keeps one area raster in memory at a time.
    note_area_raster(name, raster.header);
    apply_area(raster, value, field);
  }
}

}  // namespace gridprep
