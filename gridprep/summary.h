// The short summary gridprep prints on standard error after a run: the model grid built and
// the files written.
#pragma once

#include "gridprep/files.h"
#include "gridprep/model_grid.h"

namespace gridprep {

void print_gridprep_summary(const FileNames& names, const ModelGrid& model, const RunLists& runs);

}  // namespace gridprep
