// Fixed-field output: F and A rendering, and how layouts become records.
#include "textio/fixed_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kalven::textio {
namespace {

// One row of a table test. The expected text is exactly width characters long, so a comparison
// checks the padding as well as the digits.
struct RealCase {
  float value;
  int32_t width;
  int32_t decimals;
  const char* expected;
};

// Rounding works on the exact value the float holds, not on the decimal literal in the source.
// 10.03125 is exact in binary, so at four decimals it lies midway between 10.0312 and 10.0313, and
// the even last digit 2 wins.
TEST(RenderReal, RoundsTheExactBinaryValueWithTiesToEven) {
  const RealCase cases[] = {
      {12.25f, 6, 1, "  12.2"},       // exact tie, even digit kept
      {12.75f, 6, 1, "  12.8"},       // exact tie, rounded up to even
      {1.125f, 7, 2, "   1.12"},
      {1.375f, 7, 2, "   1.38"},
      {10.03125f, 10, 4, "   10.0312"},
      {2.675f, 7, 2, "   2.67"},      // single-precision value lies below 2.675: not a tie
      {9.96f, 6, 1, "  10.0"},        // rounding carries into a new digit
      {0.125f, 6, 3, " 0.125"},
      {0.0625f, 6, 3, " 0.062"},
      {0.5f, 6, 3, " 0.500"},
      {0.1f, 6, 3, " 0.100"},
      {22.5f, 7, 2, "  22.50"},
      {1234.5678f, 8, 3, "1234.568"},
      {0.0f, 9, 3, "    0.000"},
      {1000.0f, 6, 1, "1000.0"},      // exactly fills the field
      {9999998976.0f, 20, 9, "9999998976.000000000"},  // 9765624 * 2^10 fills the widest field
      {106.88f, 7, 2, " 106.88"},
      {3.0e-30f, 6, 3, " 0.000"},     // far below the last place
      {1.0e-45f, 6, 1, "   0.0"},     // the smallest subnormal
  };
  for (const RealCase& c : cases) {
    // All rows share one EXPECT_EQ, and a failure does not stop the loop, so the trace tells which
    // row failed.
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(render_real(c.value, c.width, c.decimals), c.expected);
  }
}

// The sign is settled after rounding: at three decimals -0.0004 becomes zero and loses its sign,
// while -0.0006 becomes -0.001 and keeps it.
TEST(RenderReal, WritesAMinusSignOnlyWhenTheRoundedValueIsNotZero) {
  const RealCase cases[] = {
      {-0.5f, 6, 3, "-0.500"},
      {-3.14159f, 8, 3, "  -3.142"},
      {-0.0004f, 6, 3, " 0.000"},
      {-0.0f, 6, 3, " 0.000"},
      {-0.0006f, 6, 3, "-0.001"},
      {-0.04f, 6, 1, "   0.0"},
      {-999.99f, 7, 2, "-999.99"},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(render_real(c.value, c.width, c.decimals), c.expected);
  }
}

// Fit is judged on the rounded text, sign included. 9999.95 has four integer digits but rounds to
// 10000.0, seven characters for a width of 6. Overflow replaces the whole field, so a cut-off
// number is never mistaken for a real one.
TEST(RenderReal, FillsTheFieldWithAsterisksWhenTheValueDoesNotFit) {
  const RealCase cases[] = {
      {12345.6f, 6, 1, "******"},
      {-1234.5f, 6, 1, "******"},
      {9999.95f, 6, 1, "******"},  // rounds to 10000.0
      {10000.0f, 6, 1, "******"},
      {1.0e10f, 20, 9, "********************"},  // 20 digits: more than the widest field holds
      {std::numeric_limits<float>::max(), 10, 4, "**********"},
      {-std::numeric_limits<float>::max(), 9, 3, "*********"},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(render_real(c.value, c.width, c.decimals), c.expected);
  }
}

// The zero goes before the field gives up, but the sign never does: -0.25 needs five columns,
// shrinks to -.25 in four, and turns to asterisks in three.
TEST(RenderReal, DropsTheLeadingZeroOnlyWhereTheFieldHasNoRoomForIt) {
  EXPECT_EQ(render_real(0.25f, 4, 2), "0.25");
  EXPECT_EQ(render_real(0.25f, 3, 2), ".25");
  EXPECT_EQ(render_real(-0.25f, 5, 2), "-0.25");
  EXPECT_EQ(render_real(-0.25f, 4, 2), "-.25");
  EXPECT_EQ(render_real(-0.25f, 3, 2), "***");
  // The point is written even with zero decimals, so 7. takes both columns.
  EXPECT_EQ(render_real(7.0f, 2, 0), "7.");
}

// The leading blank counts as part of the word: NaN fails in width 3 and Infinity in width 8,
// although the letters alone would fit. Spare columns after NaN are filled on the right, unlike
// numbers.
TEST(RenderReal, SpellsOutNaNAndInfinitiesWhereTheyFitAndAsterisksElsewhere) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(render_real(nan, 6, 1), " NaN  ");
  EXPECT_EQ(render_real(-nan, 7, 2), " NaN   ");
  EXPECT_EQ(render_real(nan, 3, 1), "***");
  EXPECT_EQ(render_real(inf, 9, 3), " Infinity");
  EXPECT_EQ(render_real(-inf, 10, 4), " -Infinity");
  EXPECT_EQ(render_real(inf, 8, 3), "********");
  EXPECT_EQ(render_real(-inf, 9, 3), "*********");
  EXPECT_EQ(render_real(-inf, 7, 2), "*******");
}

// Short text is padded on the left. Long text keeps its leftmost characters instead of turning
// into asterisks.
TEST(RenderText, PlacesTheTextInExactlyTheWidth) {
  EXPECT_EQ(render_text(" cm ", 4), " cm ");
  EXPECT_EQ(render_text("in", 4), "  in");
  EXPECT_EQ(render_text(" inches", 4), " inc");
}

// Collects records as a destination would receive them.
class RecordedSink final : public RecordSink {
 public:
  void send_record(std::string_view record, bool left_open) override {
    // Copies the characters, because a view does not own them and the tests read the records after
    // write_layout returns.
    records.emplace_back(record);
    open.push_back(left_open);
  }
  std::vector<std::string> records;
  // Runs parallel to records: the same index describes the same call.
  std::vector<bool> open;
};

// A slash sends whatever has been built so far, here nothing, and the end of the layout sends the
// rest, so one slash yields two records.
TEST(WriteLayout, ASlashAtTheStartGivesAnEmptyRecord) {
  RecordedSink sink;
  const LayoutItem title[] = {slash, lit(" Design of Pyramidal Horn w. Near-Equal BW")};
  write_layout(sink, title);
  EXPECT_EQ(sink.records, (std::vector<std::string>{"", " Design of Pyramidal Horn w. Near-Equal BW"}));
  EXPECT_EQ(sink.open, (std::vector<bool>{false, false}));
}

// The dollar affects only the record sent at the end; the one ended by the slash stays closed.
TEST(WriteLayout, ADollarAtTheEndLeavesTheLastRecordOpen) {
  RecordedSink sink;
  const LayoutItem prompt[] = {slash, lit(" Enter Freq(GHz) Start, Stop, Step "), dollar};
  write_layout(sink, prompt);
  EXPECT_EQ(sink.records, (std::vector<std::string>{"", " Enter Freq(GHz) Start, Stop, Step "}));
  EXPECT_EQ(sink.open, (std::vector<bool>{false, true}));
}

TEST(WriteLayout, FieldsConsumeValuesInOrderAndItemsAfterTheLastFieldStillCount) {
  RecordedSink sink;
  const LayoutItem layout[] = {X(4), lit(" Freq:"), F(9, 3), X(2), lit(" Units:"), A(4), slash, slash,
                               lit(" Next? "), dollar};
  write_layout(sink, layout, {12.0f, std::string_view(" in.")});
  // X(4) plus the blank in " Freq:" gives five leading blanks. The first slash ends this line, and
  // the second sends the empty record.
  EXPECT_EQ(sink.records, (std::vector<std::string>{"     Freq:   12.000   Units: in.", "", " Next? "}));
  EXPECT_EQ(sink.open.back(), true);
}

// The text before the unfilled field is kept and sent as one record, while the later literal and
// slash have no effect.
TEST(WriteLayout, StopsAtAFieldWithNoValueLeft) {
  RecordedSink sink;
  const LayoutItem layout[] = {lit(" A="), F(6, 1), lit(" B="), F(6, 1), lit(" never shown"), slash};
  write_layout(sink, layout, {1.0f});
  EXPECT_EQ(sink.records, (std::vector<std::string>{" A=   1.0 B="}));
}

TEST(WriteLayout, AGroupRepeatsItsItems) {
  RecordedSink sink;
  // The group covers the next two items, so "E" and "H " are written three times and the bar once.
  const LayoutItem layout[] = {X(1), repeat(3, 2), lit("E"), lit("H "), lit("|")};
  write_layout(sink, layout);
  EXPECT_EQ(sink.records, (std::vector<std::string>{" EH EH EH |"}));
}

}  // namespace
}  // namespace kalven::textio
