/*
 * Checks the figures that tell whether the time step suits a run: depth_oscillation() for odd-even
 * patterns between neighbouring cells, largest_courant() for speed against cell size, and
 * check_time_step(), which turns the Courant number into a warning and a suggested step. Most
 * models come from line_model(), a single row whose depths are given above minimum_depth. The last
 * test covers fits_fixed(), which tells whether a number fits a fixed-width output field.
 */
#include "sheetflow/run/time_step_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "hand_made_model.h"
#include "recordio/warnings.h"
#include "sheetflow/run/field_overflow.h"

namespace sheetflow {
namespace {

using testing::make_model;

// One row run of `depths.size()` cells (column runs of one cell each), ground `ground` and
// depths above minimum_depth `depths`.
Model line_model(const std::vector<double>& ground, const std::vector<double>& depths) {
  Model model = make_model({.ncols = static_cast<int>(depths.size()), .nrows = 1});
  for (std::size_t k = 0; k < depths.size(); ++k) {
    const int I = static_cast<int>(k) + 1;
    model.a.Z(I, 1) = ground[k];
    // minimum_depth is added because the figures use only the water above it; a given depth of 0
    // is therefore a dry cell.
    model.a.depth_after_sweep(I, 1) = model.rc.minimum_depth + depths[k];
  }
  return model;
}

TEST(DepthOscillation, TellsTheOddEvenPatternFromUnevenGroundAndFromPeaks) {
  const std::vector<double> flat(12, 10.0);
  std::vector<double> bumpy, alternating, level_over_bumps, sloping, peak(12, 0.3);
  for (int k = 0; k < 12; ++k) {
    bumpy.push_back(k % 2 == 0 ? 10.0 : 10.4);
    alternating.push_back(k % 2 == 0 ? 0.23 : 0.37);
    // Fills every cell up to level 11, so the depths alternate between 1.0 and 0.6 while the water
    // surface is flat. The even sheet flow below is the reverse: equal depths on an alternating
    // surface. Neither may count as oscillation.
    level_over_bumps.push_back(11.0 - bumpy.back());
    sloping.push_back(0.2 + 0.05 * k);
  }
  peak[6] = 2.6;
  const struct {
    const char* name;
    std::vector<double> ground, depths;
    double low, high;
    // The two end cells lack a neighbour on one side, so a full checkerboard of 12 cells counts
    // 10. A single peak counts once: the cells beside it are not above or below both of their
    // neighbours.
    long alternating_cells;
  } cases[] = {
      {"checkerboard on flat ground", flat, alternating, 0.95, 1.0, 10},
      {"still pool over uneven ground", bumpy, level_over_bumps, 0.0, 0.01, 0},
      {"even sheet flow over uneven ground", bumpy, std::vector<double>(12, 0.3), 0.0, 0.01, 0},
      {"depths rising steadily", flat, sloping, 0.0, 0.01, 0},
      {"one peak at a source", flat, peak, 0.0, 0.2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Model model = line_model(c.ground, c.depths);
    const OscillationFigure figure = depth_oscillation(model);
    EXPECT_GE(figure.share, c.low);
    EXPECT_LE(figure.share, c.high);
    EXPECT_EQ(figure.alternating_cells, c.alternating_cells);
  }
}

TEST(DepthOscillation, NamesTheCellOfTheLargestAlternation) {
  std::vector<double> depths(10, 0.5);
  depths[3] = 0.9;  // the largest, at I = 4
  depths[6] = 0.7;
  const Model model = line_model(std::vector<double>(10, 10.0), depths);
  const OscillationFigure figure = depth_oscillation(model);
  EXPECT_EQ(figure.I, 4);
  EXPECT_EQ(figure.J, 1);
  // The amplitude is a quarter of the second difference: |0.5 - 2 x 0.9 + 0.5| / 4 = 0.2 m. For
  // the cell with 0.7 it is 0.1 m.
  EXPECT_DOUBLE_EQ(figure.amplitude_m, 0.8 / 4.0);
  EXPECT_EQ(figure.alternating_cells, 2);
}

TEST(Courant, TakesTheFasterFaceAndTheWaveSpeedOverTheCellSize) {
  Model model = line_model(std::vector<double>(4, 10.0), {0.0, 1.0, 0.0, 0.2});
  // Face indices run at twice the cell index: cell 2 lies between 3 and 5, and row 1 is at 2. The
  // sign must not matter, as -3 has to win over 2. Cell 4 reaches only 0.5 + sqrt(9.81 x 0.2) =
  // 1.9.
  model.a.U(3, 2) = 2.0;   // west face of cell 2
  model.a.U(5, 2) = -3.0;  // east face of cell 2
  model.a.V(8, 3) = 0.5;   // north face of cell 4
  const CourantFigure figure = largest_courant(model);
  // dt 10 s, dx 10 m: (3 + sqrt(9.81 x 1)) x 10 / 10.
  EXPECT_NEAR(figure.value, 3.0 + std::sqrt(9.81), 1e-12);
  EXPECT_EQ(figure.I, 2);
  EXPECT_EQ(figure.J, 1);
}

TEST(CheckTimeStep, WarnsOnceWithAStepThatKeepsTheFigureUnderTheLimit) {
  recordio::clear_warnings();
  Model model = line_model(std::vector<double>(4, 10.0), {0.0, 1.0, 0.0, 0.0});
  model.a.U(5, 2) = -3.0;
  check_time_step(model, 7);
  // The same state again: the figure does not grow, so there is no second warning and the recorded
  // step stays 7.
  check_time_step(model, 8);
  const auto& warnings = recordio::warnings_issued();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("step 7: Courant number 6.13 at cell I = 2, J = 1 is above 0.7", 0),
            0u)
      << warnings[0];
  const double suggested = model.records.time_step.suggested_time_step_s;
  char shown[64];
  // Formatted with %g like the warning itself, so that the texts can be compared.
  std::snprintf(shown, sizeof shown, "a time_step of %g s keeps it under", suggested);
  EXPECT_NE(warnings[0].find(shown), std::string::npos) << warnings[0];
  // The suggested step, in the same state, stays under the limit.
  model.rc.time_step = suggested;
  EXPECT_LT(largest_courant(model).value, kCourantLimit);
  // The lower bound keeps the suggestion from being needlessly small. The figure is proportional
  // to the step, so 10 s at 6.13 leads to a step between about 1.03 and 1.14 s.
  EXPECT_GT(largest_courant(model).value, 0.9 * kCourantLimit);
  EXPECT_EQ(model.records.time_step.max_courant_step, 7);
  recordio::clear_warnings();
}

TEST(FitsFixed, AgreesWithTheFieldTheWriterFills) {
  // The width counts the sign and the point, and the value is rounded first: 9999.994 becomes
  // 9999.99 and fills 7 places, while 9999.996 becomes 10000.00 and needs 8. A minus sign costs
  // one digit, so -999.99 fits and -1000.00 does not.
  const struct {
    double value;
    int width, decimals;
    bool fits;
  } cases[] = {
      {9999.99, 7, 2, true},          {9999.994, 7, 2, true},  {9999.996, 7, 2, false},
      {10000.0, 7, 2, false},         {-999.99, 7, 2, true},   {-1000.0, 7, 2, false},
      {999999999999.99, 15, 2, true}, {1.0e12, 15, 2, false},  {-99999.99, 10, 3, true},
      {0.0, 10, 5, true},             {99999.999995, 10, 5, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fits_fixed(c.value, c.width, c.decimals), c.fits)
        << c.value << " in F" << c.width << "." << c.decimals;
  }
}

}  // namespace
}  // namespace sheetflow
