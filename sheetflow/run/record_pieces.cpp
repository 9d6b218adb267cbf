#include "sheetflow/run/record_pieces.h"

#include <algorithm>
#include <span>

namespace sheetflow {

RecordPieces::RecordPieces(int unit, const recordio::Layout& layout, std::size_t total,
                           std::size_t values_per_record, std::size_t records_per_piece)
    : unit_(unit),
      layout_(layout),
      left_(total),
      piece_(values_per_record * std::max<std::size_t>(records_per_piece, 1)) {
  values_.reserve(std::min(total, piece_));
}

void RecordPieces::add(double value) {
  values_.push_back(value);
  --left_;
  // Holding a piece back until the last value keeps the final write from being empty, which
  // would add a blank record.
  if (values_.size() < piece_ || left_ == 0) return;
  recordio::write(unit_, layout_, std::span<const double>(values_));
  values_.clear();
}

void RecordPieces::finish() {
  recordio::write(unit_, layout_, std::span<const double>(values_));
  values_.clear();
}

}  // namespace sheetflow
