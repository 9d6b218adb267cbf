// Console texts of gridprep's one question.
#include "gridprep/dialogue.h"

#include "recordio/free_form.h"
#include "recordio/input_layouts.h"
#include "recordio/recordio.h"

namespace gridprep {

float ask_grid_size(const std::string& elevation_raster_name, float cellsize) {
  // " 輸出檔名為：" (the output file name is:)
  static const recordio::Layout kOutputName(
      "(' \xbf\xe9\xa5X\xc0\xc9\xa6W\xac\xb0\xa1G', A20)");
  // " PLEASE 輸入網格大小(預設" cellsize ")需比他大且能整除之(實數):" (please enter the grid
  // size (default ...), larger than it and divisible by it (a real number))
  static const recordio::Layout kPrompt(
      "(' PLEASE \xbf\xe9\xa4J\xba\xf4\xae\xe6\xa4j\xa4p(\xb9w\xb3]', F6.2, "
      "')\xbb\xdd\xa4\xf1\xa5L\xa4j\xa5" "B\xaf\xe0\xbe\xe3\xb0\xa3\xa4\xa7(\xb9\xea\xbc\xc6):', $)");
  static const recordio::Layout kReply(recordio::input_layouts::cell_size_reply);
  recordio::write(recordio::kConsole, kOutputName, elevation_raster_name);
  recordio::write(recordio::kConsole, kPrompt, cellsize);
  float gridsize = 0.0f;
  recordio::read(recordio::kConsole, kReply, gridsize);
  return gridsize;
}

void show_grid_size(float gridsize, int n) {
  recordio::write_free(recordio::kConsole, "gridsize=", gridsize, "  n=", n);
}

}  // namespace gridprep
