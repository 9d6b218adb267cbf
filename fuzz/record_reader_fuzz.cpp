// The record library's readers on arbitrary file contents: fixed-column records read with
// layouts of the programs, free-form reads of every value kind, raster headers in both
// precisions, and layout texts themselves (the first line of the input is taken as a layout
// and the rest read with it).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "recordio/free_form.h"
#include "recordio/raster.h"

namespace {

// Feeds one input to four groups of reads: a table of fixed layouts, free-form values, raster
// headers, and a layout supplied by the input itself. The entry point writes the bytes to "input"
// in the scratch directory, and each group opens that file, or one cut from it, on the same unit,
// so the unit is closed before the next open. FatalError is caught inside each group, which lets
// the later ones still run; any other exception goes up to run_reported.
constexpr int kUnit = 7;

// The values a layout of the table is read into.
enum class Values { kTagInts, kTagReals, kName, kNothing, kTagRuns };

struct LayoutCase {
  const char* text;
  Values values;
};

// Layouts the programs read their records with, one of each shape.
constexpr LayoutCase kLayouts[] = {{"(A2, I6, 9I8)", Values::kTagInts},
                                   {"(/, A2, F6.2, 2F8.2)", Values::kTagReals},
                                   {"(A2, F6.2, F8.3)", Values::kTagReals},
                                   {"(A2, (T3, I6, I8, 2F14.4))", Values::kTagRuns},
                                   {"(2500F7.2)", Values::kTagReals},
                                   {"(A2, (T3, F6.1, 9F8.1))", Values::kTagReals},
                                   {"(A20)", Values::kName},
                                   {"(1X)", Values::kNothing},
                                   {"(A5, F16.4)", Values::kTagReals}};

void read_one_layout(const LayoutCase& c) {
  // A leading A edit, at index 1 as in "(A2, I6" or at index 4 as in "(/, A2", gives a
  // two-character tag; "(2500F7.2)" leaves it empty. A text needs at least four characters: in
  // "(1X)" index 4 is the terminating null.
  std::string tag(c.text[1] == 'A' || c.text[4] == 'A' ? 2 : 0, ' ');
  std::string name(20, ' ');
  std::vector<int> ints(9, 0);
  std::vector<double> reals(12, 0.0);
  const recordio::Layout layout = recordio::Layout::from_text(c.text);
  switch (c.values) {
    case Values::kTagInts:
      recordio::read(kUnit, layout, tag, ints);
      return;
    case Values::kTagReals:
      if (tag.empty()) {
        recordio::read(kUnit, layout, reals);
      } else {
        recordio::read(kUnit, layout, tag, reals);
      }
      return;
    case Values::kName:
      recordio::read(kUnit, layout, name);
      return;
    case Values::kNothing:
      recordio::read(kUnit, layout);
      return;
    case Values::kTagRuns: {
      recordio::ValueList list;
      list.add(tag);
      // Values are listed in the order the repeated group reads them, I6, I8, then two F14.4: k =
      // 2 adds ints[2], ints[5], reals[4] and reals[5].
      for (std::size_t k = 0; k < 3; ++k) {
        list.add(ints[k]);
        list.add(ints[k + 3]);
        list.add(reals[2 * k]);
        list.add(reals[2 * k + 1]);
      }
      recordio::read(kUnit, layout, list);
      return;
    }
  }
}

void read_fixed_records() {
  for (const LayoutCase& c : kLayouts) {
    // Reopened for each layout so that it starts at the first record, however far the previous
    // layout read or failed.
    recordio::open(kUnit, "input", recordio::Status::kOld);
    try {
      read_one_layout(c);
    } catch (const recordio::FatalError&) {
    }
    recordio::close(kUnit);
  }
}

void read_free_values() {
  recordio::open(kUnit, "input", recordio::Status::kOld);
  int i = 0;
  double d = 0;
  float f = 0;
  std::string s(8, ' ');
  std::vector<float> row(16, 0.0f);
  // The try block encloses the loop, so the first FatalError ends the remaining rounds too.
  try {
    for (int k = 0; k < 8; ++k) {
      recordio::try_read_free(kUnit, i, d, f, s);
      recordio::read_free(kUnit, std::span<float>(row));
    }
  } catch (const recordio::FatalError&) {
  }
  recordio::close(kUnit);
}

void read_raster_headers() {
  for (int precision = 0; precision < 2; ++precision) {
    recordio::open(kUnit, "input", recordio::Status::kOld);
    try {
      if (precision == 0) {
        recordio::read_raster_header<double>(kUnit);
      } else {
        recordio::read_raster_header<float>(kUnit);
      }
    } catch (const recordio::FatalError&) {
    }
    recordio::close(kUnit);
  }
}

void read_with_own_layout(const std::string& input) {
  const std::size_t end = input.find('\n');
  if (end == std::string::npos) return;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is opened for reading. A newline that ends the input leaves "records" empty.
  std::ofstream("records", std::ios::binary | std::ios::trunc) << input.substr(end + 1);
  try {
    const recordio::Layout layout =
        recordio::Layout::from_text(std::string_view(input).substr(0, end));
    recordio::open(kUnit, "records", recordio::Status::kOld);
    std::string text(6, ' ');
    int i = 0;
    double d = 0;
    float f = 0;
    recordio::read(kUnit, layout, text, i, d, f);
  } catch (const recordio::FatalError&) {
  }
  recordio::close(kUnit);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // With no case folder there are no files to restore, so each run writes just "input".
  fuzz::enter_case_copy("");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::write_input("input", data, size);
  fuzz::run_reported(std::string(), [&] {
    read_fixed_records();
    read_free_values();
    read_raster_headers();
    read_with_own_layout(input);
  });
  return 0;
}
