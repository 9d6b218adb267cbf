// Values the structure flow formulas keep from one call to the next. The x and y sweeps
// each own one of these, so that their outputs never mix.
#pragma once

namespace sheetflow {

struct StructureFlowState {
  // Filled in by the structure formulas.
};

}  // namespace sheetflow
