/*
 * Checks that values from a scenario table are written into the fixed columns of a run-control
 * file and mean the same when read back. The valley example's control file serves as the base:
 * scenario_control_file returns its text with the scenario's fields replaced, which the tests
 * compare by line or read again with recordio. Rain multipliers take an extra step, in which
 * rain_factor_for_multiplier first turns them into the text to write. The other tests cover a
 * record shorter than its layout and the values refused before anything is written.
 */
#include "ensemble/control_fields.h"

#include <gtest/gtest.h>

#include "base_case.h"
#include "ensemble/plan.h"
#include "recordio/recordio.h"
#include "scratch_dir.h"

namespace {

using floodens::find_control_field;

// Takes a line number counted from 0; at() throws when the text has fewer lines, which fails the
// test instead of reading past the end.
std::string line_after(const std::string& bytes, int line) {
  const floodens::TextLines lines = floodens::split_lines(bytes);
  return lines.content.at(static_cast<std::size_t>(line));
}

// Each field written into the valley run-control file, compared column for column with the
// line the base holds (0-based line numbers of control.dat).
TEST(ControlFields, WritesOneFieldInItsRecordLayout) {
  struct Case {
    const char* field;
    const char* value;
    int line;
    const char* expected;
  };
  // Values are padded to the decimals of their field, 0.5 becoming 0.500, and a plus sign is
  // dropped. A value as wide as its field touches what stands before it: -99.99 fills all six
  // columns and follows the tag R4 without a blank.
  const Case cases[] = {
      {"interpolation_order", "4", 4, "R1     4       2       2"},
      {"time_step", "0.5", 6, "R2 0.500   0.500 600.000   0.001   0.500   5.000"},
      {"flow_limit", "-12.25", 6, "R2 0.100   0.500 600.000   0.001   0.500 -12.250"},
      {"boundary_code", "15", 8, "R3     1       1       0      15"},
      {"rain_factor", "2.5", 10, "R4  2.50  1.0000  0.0000  1.0000  0.0500"},
      {"rain_factor", "-99.99", 10, "R4-99.99  1.0000  0.0000  1.0000  0.0500"},
      {"wet_threshold", "0.1", 10, "R4  1.00  1.0000  0.0000  1.0000  0.1000"},
      {"source_switch", "+1", 12,
       "R5     0       3       1       1       0       0       1       1"},
      {"default_xman", "0.05", 14, "R60.0500       4    0.00    3.00    0.50 9999.00"},
      {"end_time", "6", 14, "R60.0350       4    0.00    6.00    0.50 9999.00"},
      {"inner_boundary_switch", "0", 16, "R7     0       0       0"},
      {"pump_discharge_factor", "0.5", 18, "R8     0       1       1    0.50"},
      {"infiltration_decay", "0.002", 20, "R9  1.00   5.000   0.0023600.000   0.500"},
  };
  const std::string base = flood_test::valley_file("control.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value);
    const auto* field = find_control_field(c.field);
    // Stops on a misspelt field name before the pointer is used.
    ASSERT_NE(field, nullptr);
    ASSERT_FALSE(floodens::check_field_value(*field, c.value).has_value());
    floodens::Scenario scenario;
    // The third member is empty, so the value itself is formatted for the record; the rain
    // multiplier test fills it with the text to be written instead.
    scenario.fields.push_back({field, c.value, ""});
    const std::string changed = floodens::scenario_control_file(base, scenario, "control.dat");
    EXPECT_EQ(line_after(changed, c.line), c.expected);
    // every other line keeps its bytes
    floodens::TextLines before = floodens::split_lines(base);
    floodens::TextLines after = floodens::split_lines(changed);
    // Puts the old line back, after which the joined text must equal the base in full, line ends
    // included.
    after.content[static_cast<std::size_t>(c.line)] =
        before.content[static_cast<std::size_t>(c.line)];
    EXPECT_EQ(floodens::join_lines(after), base);
  }
}

// What the simulator reads back from each rewritten record is the value the table gave.
TEST(ControlFields, SimulatorReadsBackEveryVariableField) {
  flood_test::ScratchDir scratch;
  const std::string base = flood_test::valley_file("control.dat");
  for (const floodens::ControlField& field : floodens::control_fields()) {
    // A reason in fixed_because marks a field that a scenario may not vary.
    if (field.fixed_because != nullptr) continue;
    SCOPED_TRACE(field.name);
    // 2.5 has an exact binary form, so the value read back can be compared for equality.
    const std::string value = field.kind == floodens::FieldKind::kInteger ? "7" : "2.5";
    floodens::Scenario scenario;
    scenario.fields.push_back({&field, value, ""});
    flood_test::write_file("control.dat",
                           floodens::scenario_control_file(base, scenario, "control.dat"));
    // read the record as the simulator does: every value of the record, in order
    std::string tag(2, ' ');
    // Sized once and never resized, because the value list refers to the elements that the read
    // fills in. Every value_index must therefore be below 10.
    std::vector<int> integers(10);
    std::vector<double> reals(10);
    recordio::ValueList values;
    values.add(tag);
    // Fixed fields are added too, since the layout assigns values by position. This relies on
    // control_fields() listing the fields of a record in the order of the record.
    for (const floodens::ControlField& other : floodens::control_fields()) {
      if (other.record != field.record) continue;
      const auto v = static_cast<std::size_t>(other.value_index);
      if (other.kind == floodens::FieldKind::kInteger) {
        values.add(integers[v]);
      } else {
        values.add(reals[v]);
      }
    }
    recordio::open(20, "control.dat", recordio::Status::kOld);
    // Three title lines come first, then a label line and a value line for each record. For record
    // 4 this skips 9 lines; the slash that opens the layout passes the label, and the read takes
    // the tenth line counted from 0, the one tagged R4.
    recordio::skip_records(20, 3 + 2 * (field.record - 1));
    recordio::read(20, recordio::Layout::from_text(field.layout), values);
    recordio::close(20);
    const int integer = integers[static_cast<std::size_t>(field.value_index)];
    const double real = reals[static_cast<std::size_t>(field.value_index)];
    if (field.kind == floodens::FieldKind::kInteger) {
      EXPECT_EQ(integer, 7);
    } else {
      EXPECT_EQ(real, 2.5);
    }
  }
}

// The model multiplies the rain by rain_factor twice: a multiplier m is written as the
// rain_factor sqrt(m) with every decimal the six columns hold (a factor below 1 without its
// leading zero), and the simulator's reading
// of the record squares back to m.
TEST(ControlFields, RainMultiplierIsTheSquareOfTheFactorWritten) {
  struct Case {
    const char* multiplier;
    const char* text;
  };
  // Six columns hold the point and five digits: the root of 1.5 is 1.224745, written 1.2247, and
  // below 1 the dropped zero makes room for a fifth decimal. Rounding can add a digit: the root of
  // 99999999 is 9999.99995, which rounds to 10000.0, seven characters, so the last decimal goes
  // and "10000." is written.
  const Case cases[] = {
      {"1.5", "1.2247"}, {"2.25", "1.5000"}, {"1", "1.0000"},    {"0", ".00000"},
      {"0.25", ".50000"}, {"0.02", ".14142"}, {"200", "14.142"}, {"1000000", "1000.0"},
      {"0.9999999", "1.0000"},
      {"99999999", "10000."},
  };
  flood_test::ScratchDir scratch;
  const std::string base = flood_test::valley_file("control.dat");
  const floodens::ControlField* rain_factor = find_control_field("rain_factor");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multiplier);
    floodens::RainFactorText factor;
    ASSERT_FALSE(floodens::rain_factor_for_multiplier(c.multiplier, factor).has_value());
    EXPECT_EQ(factor.text, c.text);
    floodens::Scenario scenario;
    // Carries the multiplier as the value of the table and the factor as the text for the record;
    // only the latter reaches the file.
    scenario.fields.push_back({rain_factor, c.multiplier, factor.text});
    flood_test::write_file("control.dat",
                           floodens::scenario_control_file(base, scenario, "control.dat"));
    EXPECT_EQ(line_after(flood_test::read_file("control.dat"), 10),
              "R4" + std::string(c.text) + "  1.0000  0.0000  1.0000  0.0500");
    std::string tag(2, ' ');
    // Starts at -1 so that for multiplier 0 a read that sets nothing is noticed.
    double read_factor = -1;
    recordio::open(20, "control.dat", recordio::Status::kOld);
    recordio::skip_records(20, 9);
    // A decimal point in the field overrides the two decimals of F6.2, so all four decimals of
    // 1.2247 are read.
    recordio::read(20, recordio::Layout::from_text("(/, A2, F6.2)"), tag, read_factor);
    recordio::close(20);
    const double m = std::strtod(c.multiplier, nullptr);
    // Rounding to five digits moves the factor by at most 5e-5 of itself and its square by about
    // 1e-4, half the tolerance. The small constant leaves room when m is 0.
    EXPECT_NEAR(read_factor * read_factor, m, 2e-4 * m + 1e-12) << read_factor;
    // The reported multiplier is the one the written text really gives: 1.2247 squared,
    // 1.49989009, for a requested 1.5.
    EXPECT_NEAR(factor.multiplier, read_factor * read_factor, 1e-12 * (m + 1));
  }
  // The root of 2000000000000 has seven digits before the point, more than the six columns take
  // even without decimals.
  const std::pair<const char*, const char*> refused[] = {
      {"-1", "rain_multiplier must be 0 or more, got \"-1\""},
      {"abc", "expected a decimal number for the rain multiplier, got \"abc\""},
      {"1e2", "expected a decimal number for the rain multiplier, got \"1e2\""},
      {"2000000000000", "rain_multiplier \"2000000000000\" needs a rain_factor of 1414213.56"},
      {"", "empty value"},
  };
  for (const auto& [value, message] : refused) {
    SCOPED_TRACE(value);
    floodens::RainFactorText factor;
    const auto fault = floodens::rain_factor_for_multiplier(value, factor);
    ASSERT_TRUE(fault.has_value());
    // Only the start is compared, so an entry may leave out the end of a long message.
    EXPECT_EQ(fault->find(message), 0u) << *fault;
  }
}

TEST(ControlFields, PadsAShortRecordWithBlanks) {
  const std::string base = "t1\nt2\nt3\n  label\nR1     3       2       2\n  label\nR2 1.000\r\n";
  floodens::Scenario scenario;
  scenario.fields.push_back({find_control_field("minimum_depth"), "0.01", ""});
  // The base record ends after its first value in column 8. The depth is the fourth value, in
  // columns 25-32, so the two values between become blanks and the CRLF moves behind the new end.
  EXPECT_EQ(floodens::scenario_control_file(base, scenario, "c"),
            "t1\nt2\nt3\n  label\nR1     3       2       2\n  label\nR2 1.000                   "
            "0.010\r\n");
}

TEST(ControlFields, RefusesValuesTheRecordCannotHold) {
  struct Case {
    const char* field;
    const char* value;
    const char* message;
  };
  // A value is refused rather than rounded or cut: 0.0005 has four decimals for F6.3, and 1000 in
  // F6.2 would need seven columns. The first integer of a record is I6, not I8, because the tag
  // takes two of its eight columns, so 1000000 is already too wide. Some fields also limit the
  // value itself, as time_step must be above 0.
  const Case cases[] = {
      {"time_step", "abc", "expected a decimal number for F6.3, got \"abc\""},
      {"time_step", "1e2", "expected a decimal number for F6.3, got \"1e2\""},
      {"time_step", "nan", "expected a decimal number for F6.3, got \"nan\""},
      {"time_step", "0.0005", "value \"0.0005\" has more decimals than F6.3 holds"},
      {"time_step", "0", "time_step must be greater than 0, got \"0\""},
      {"time_step", "-1", "time_step must be greater than 0, got \"-1\""},
      {"time_step", "", "empty value"},
      {"rain_factor", "1000", "value \"1000\" does not fit F6.2"},
      {"rain_factor", "1.5.2", "expected a decimal number for F6.2, got \"1.5.2\""},
      {"rain_mode", "1.5", "expected an integer for I8, got \"1.5\""},
      {"rain_mode", "123456789", "value \"123456789\" does not fit I8"},
      {"interpolation_order", "1000000", "value \"1000000\" does not fit I6"},
      {"time_unit_code", "4", "time_unit_code must be 0, 1, 2 or 3, got \"4\""},
      {"time_unit_code", "-1", "time_unit_code must be 0, 1, 2 or 3, got \"-1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value);
    const auto message = floodens::check_field_value(*find_control_field(c.field), c.value);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, c.message);
  }
}

}  // namespace
