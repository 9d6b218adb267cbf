// Shared fixture of the set-up input tests: a scratch directory as the working directory,
// the check file open on unit 3, the console captured, and a small regular grid model.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "recordio/recordio.h"
#include "sheetflow/model.h"

namespace sheetflow::testing {

// Counts that size the station, dike and pump arrays and the series.
struct Counts {
  int stations = 1;
  int dikes = 1;
  int pumps = 1;
  int series_intervals = 0;
};

class SetupInputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("sheetflow_setup_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    recordio::redirect_console(&console_in_, &console_);
    recordio::open(3, "2dcheck.out", recordio::Status::kUnknown);
  }

  void TearDown() override {
    for (int unit : {1, 3, 14, 24, 34, 51, 52, 95, 751, 752}) {
      if (recordio::is_open(unit)) recordio::close(unit);
    }
    recordio::redirect_console(nullptr, nullptr);
    std::filesystem::current_path(previous_dir_);
    std::filesystem::remove_all(dir_);
  }

  static void write_file(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }

  // A file's text with the CR of every line end removed.
  static std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    std::string out;
    for (char c : text) {
      if (c != '\r') out += c;
    }
    return out;
  }

  std::string check_file() {
    recordio::close(3);
    return read_file("2dcheck.out");
  }

  std::string console() {
    recordio::flush_console();
    std::string out;
    for (char c : console_) {
      if (c != '\r') out += c;
    }
    return out;
  }

  // A regular grid of ncols x nrows cells of dx x dy with its lower-left corner at (x0, y0):
  // centres on every cell of the array (margin included), flat ground at `ground`, one row
  // run per row and one column run per column covering the whole grid.
  static Model make_grid_model(int ncols, int nrows, double dx, double dy, double x0, double y0,
                               double ground = 0.0, Counts counts = Counts()) {
    Model model;
    RunControl& rc = model.rc;
    rc.ncols = ncols;
    rc.nrows = nrows;
    rc.cell_dx = dx;
    rc.cell_dy = dy;
    rc.cellsize = dx;
    rc.xllcorner = x0;
    rc.yllcorner = y0;
    rc.NODATA_value = -9999;
    rc.NDX1 = nrows;
    rc.NU = nrows;
    rc.NDY1 = ncols;
    rc.NV = ncols;
    rc.station_count = counts.stations < 1 ? 1 : counts.stations;
    rc.station_flag = counts.stations;
    rc.dike_count = counts.dikes < 1 ? 1 : counts.dikes;
    rc.dike_flag = counts.dikes;
    rc.pump_count = counts.pumps < 1 ? 1 : counts.pumps;
    rc.pump_flag = counts.pumps;
    rc.series_intervals = counts.series_intervals;
    allocate_model_arrays(model);
    ModelArrays& a = model.a;
    for (int J = 0; J <= nrows + 2; ++J) {
      for (int I = 0; I <= ncols + 2; ++I) {
        a.x(I, J) = x0 + (I - 1) * dx + 0.5 * dx;
        a.y(I, J) = y0 + (J - 1) * dy + 0.5 * dy;
        a.Z(I, J) = ground;
      }
    }
    for (int J = 1; J <= nrows; ++J) {
      a.NDX(J) = J;
      a.NDXX(J, 1) = 1;
      a.NDXX(J, 2) = ncols;
    }
    for (int I = 1; I <= ncols; ++I) {
      a.NDY(I) = I;
      a.NDYY(I, 1) = 1;
      a.NDYY(I, 2) = nrows;
    }
    return model;
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_dir_;
  std::string console_in_;
  std::string console_;
};

}  // namespace sheetflow::testing
