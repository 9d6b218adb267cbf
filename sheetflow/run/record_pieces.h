// Writing the values of a long statement a piece at a time. A layout such as (8F10.3) puts
// eight values in each record and starts a new record with each write, so pieces that are all
// a whole number of records, but the last, give the file exactly the records of one write of
// every value. The grids and snapshot matrices go out this way without a copy of the whole
// grid in memory.
#pragma once

#include <cstddef>
#include <vector>

#include "recordio/recordio.h"

namespace sheetflow {

class RecordPieces {
 public:
  // A statement of `total` values on `unit`, `values_per_record` to a record of `layout`,
  // written `records_per_piece` records at a time.
  RecordPieces(int unit, const recordio::Layout& layout, std::size_t total,
               std::size_t values_per_record, std::size_t records_per_piece = 1024);

  // Adds the next value; a full piece goes out once another value is known to follow.
  void add(double value);

  // Writes what is left: the last piece, or the one write of a statement with no values.
  void finish();

 private:
  int unit_;
  const recordio::Layout& layout_;
  std::size_t left_;  // values not yet added
  std::size_t piece_;
  std::vector<double> values_;
};

}  // namespace sheetflow
