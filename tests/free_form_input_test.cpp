// Free-form reads of typed answers, and the text read.
#include "textio/free_form_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scripted_lines.h"

namespace kalven::textio {
namespace {

using test_support::ScriptedLines;

// No line typed in these tests gives -7, so an exact comparison with this value tells a target
// that was left alone from one that was written, even one written with zero.
constexpr float kUnset = -7.0f;  // what a target held before the read

// The loop below reads expected[0] and expected[1] and labels each case with lines.front(), so a
// row needs at least one line and two expected values.
struct RealsCase {
  std::vector<std::string> lines;
  std::vector<float> expected;  // after the read; kUnset where the target kept its value
  size_t lines_taken;
};

// The comparisons are exact, so each expected literal must be the very float the token rounds to.
// In "5 , , 6" the 5 fills the first target and its comma is the separator; the second comma
// leaves a null for the second target, so the 6 is never reached.
TEST(FreeFormRead, FillsRealTargetsFromTheTypedLines) {
  const RealsCase cases[] = {
      {{"10 20 30"}, {10.0f, 20.0f}, 1},               // the 30 is dropped with the rest of the line
      {{"2", "3"}, {2.0f, 3.0f}, 2},                   // the end of a line only separates
      {{"", "   ", "\t4.5\t,\t-1"}, {4.5f, -1.0f}, 3},  // empty lines give nothing
      {{"5 /"}, {5.0f, kUnset}, 1},                    // a slash ends the read
      {{"/"}, {kUnset, kUnset}, 1},
      {{"7/8"}, {7.0f, kUnset}, 1},
      {{"2*1.5"}, {1.5f, 1.5f}, 1},                    // a repeat count
      {{"2*"}, {kUnset, kUnset}, 1},                   // r* gives r nulls
      {{"1*,3"}, {kUnset, 3.0f}, 1},
      {{"5*9"}, {9.0f, 9.0f}, 1},                      // more repeats than targets
      {{",5"}, {kUnset, 5.0f}, 1},                     // a leading comma is a null
      {{"5,", "6"}, {5.0f, 6.0f}, 2},
      {{"5", ",6"}, {5.0f, 6.0f}, 2},                  // the line end and the comma are one separator
      {{"5 , , 6"}, {5.0f, kUnset}, 1},
      {{"+.5 7."}, {0.5f, 7.0f}, 1},
      {{"1.5E-3 2d2"}, {0.0015f, 200.0f}, 1},
      {{"6.02q1 -3"}, {60.2f, -3.0f}, 1},
      {{"1e 2E+1"}, {1.0f, 20.0f}, 1},                 // an exponent letter without digits means 0
      {{"0.1 1e-50"}, {0.1f, 0.0f}, 1},                // too small for single precision: zero
      {{"3.4028234e38 1"}, {3.4028234e38f, 1.0f}, 1},
  };
  for (const RealsCase& c : cases) {
    SCOPED_TRACE(c.lines.front());
    ScriptedLines source(c.lines);
    float first = kUnset;
    float second = kUnset;
    const FreeFormTarget targets[] = {&first, &second};
    ASSERT_EQ(read_free_form(source, targets), ReadStatus::ok);
    EXPECT_EQ(first, c.expected[0]);
    EXPECT_EQ(second, c.expected[1]);
    // The count shows that no further line is asked for once both targets are settled or a slash
    // has ended the read: "5 /" takes one line although the second target got nothing.
    EXPECT_EQ(source.lines_taken(), c.lines_taken);
  }
}

TEST(FreeFormRead, ANullBetweenTwoCommasKeepsTheMiddleTarget) {
  ScriptedLines source({"1.5,,2"});
  // stop starts at 9 and not at 0, so a null stored as zero would be noticed.
  float start = 0.0f, stop = 9.0f, step = 0.0f;
  const FreeFormTarget targets[] = {&start, &stop, &step};
  ASSERT_EQ(read_free_form(source, targets), ReadStatus::ok);
  EXPECT_EQ(start, 1.5f);
  EXPECT_EQ(stop, 9.0f);
  EXPECT_EQ(step, 2.0f);
}

TEST(FreeFormRead, RoundsRealsToTheNearestSinglePrecisionValue) {
  ScriptedLines source({"0.9 2.54"});
  float width = 0.0f, factor = 0.0f;
  const FreeFormTarget targets[] = {&width, &factor};
  ASSERT_EQ(read_free_form(source, targets), ReadStatus::ok);
  EXPECT_EQ(width, 0.9f);
  EXPECT_EQ(factor, 2.54f);
  // Widening a float to double is exact, so this pins the stored value itself, without relying on
  // how the literal 2.54f is rounded.
  EXPECT_EQ(static_cast<double>(factor), 2.5399999618530273);
}

// The fraction is cut off towards zero, not rounded or floored: 2.9 gives 2 and -2.7 gives -2.
// Leading zeros do not count towards the range, so a 27-digit token can still be 1.
TEST(FreeFormRead, AnIntegerTargetKeepsTheIntegerPartOfARealToken) {
  const std::pair<const char*, int32_t> cases[] = {
      {"2", 2},   {"-3", -3}, {"1.9", 1}, {"2.5", 2},  {"2.9", 2},       {"-2.7", -2},
      {"-0.5", 0}, {"0.6", 0}, {"2.", 2},  {"1e1", 10}, {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},    {"000000000000000000000000001", 1},
  };
  for (const auto& [token, expected] : cases) {
    SCOPED_TRACE(token);
    ScriptedLines source({token});
    // 99 is none of the expected results, so a read that reports ok without storing anything
    // fails.
    int32_t choice = 99;
    const FreeFormTarget targets[] = {&choice};
    ASSERT_EQ(read_free_form(source, targets), ReadStatus::ok);
    EXPECT_EQ(choice, expected);
  }
}

// The whole token has to parse; a valid beginning, as in "12a" or "1.2.3", is not enough. An
// exponent letter may stand alone ("1e" is read as 1 above), but once a sign follows it, as in
// "1e+", digits are required.
TEST(FreeFormRead, RefusesTokensThatAreNotNumbers) {
  const char* refused[] = {"abc", "yes", "1.2.3", "2e5e1", "E5", ".E5", "--2", "4-", "12a", "+", "-",
                           ".",   "T",   "F",     "'1'",   "(1,2)", "1-2", "1e+", "*5", "0*1", "2**",
                           "\x01"};
  for (const char* token : refused) {
    SCOPED_TRACE(token);
    ScriptedLines source({token});
    float target = kUnset;
    const FreeFormTarget targets[] = {&target};
    EXPECT_EQ(read_free_form(source, targets), ReadStatus::syntax_error);
  }
  // The explicit length keeps the NUL in the line; built from the bare literal, the string would
  // end at the 5 and be a valid number.
  ScriptedLines with_nul({std::string("5\0", 2)});
  float target = kUnset;
  const FreeFormTarget targets[] = {&target};
  EXPECT_EQ(read_free_form(with_nul, targets), ReadStatus::syntax_error);
}

// These tokens are well formed, so the status differs from that of a syntax error. The flag picks
// the target type: 3e9 is too large for an int32_t though a float could hold it, while 1e39 is
// beyond the largest float, about 3.4e38.
TEST(FreeFormRead, NumbersOutsideTheTargetRangeCannotBeConverted) {
  const std::pair<const char*, bool> cases[] = {
      {"2147483648", true}, {"-2147483649", true}, {"99999999999999999999999", true},
      {"3e9", true},        {"1e400", true},       {"1e39", false},
  };
  for (const auto& [token, integer] : cases) {
    SCOPED_TRACE(token);
    ScriptedLines source({token});
    int32_t whole = 0;
    float real = 0.0f;
    // Both branches are wrapped because int32_t* and float* have no common type for the
    // conditional operator.
    const FreeFormTarget targets[] = {integer ? FreeFormTarget(&whole) : FreeFormTarget(&real)};
    EXPECT_EQ(read_free_form(source, targets), ReadStatus::conversion_error);
  }
}

TEST(FreeFormRead, TheEndOfInputEndsTheReadEvenMidList) {
  ScriptedLines source({"1 2"});
  float a = kUnset, b = kUnset, c = kUnset;
  const FreeFormTarget targets[] = {&a, &b, &c};
  EXPECT_EQ(read_free_form(source, targets), ReadStatus::end_of_input);
  EXPECT_EQ(a, 1.0f);  // values taken before the end keep them
  EXPECT_EQ(b, 2.0f);
  ScriptedLines nothing({});
  EXPECT_EQ(read_free_form(nothing, targets), ReadStatus::end_of_input);
}

// Targets are stored as the read goes along and are not rolled back, so after an error a caller
// may find some new values and some old ones.
TEST(FreeFormRead, TargetsFilledBeforeARefusedTokenKeepTheirValues) {
  ScriptedLines source({"4 x"});
  float a = kUnset, b = kUnset;
  const FreeFormTarget targets[] = {&a, &b};
  EXPECT_EQ(read_free_form(source, targets), ReadStatus::syntax_error);
  EXPECT_EQ(a, 4.0f);
  EXPECT_EQ(b, kUnset);
}

TEST(FreeFormRead, ReadsAValueAfterAVeryLongRunOfBlanks) {
  ScriptedLines source({std::string(100000, ' ') + "3 4"});
  float a = kUnset, b = kUnset;
  const FreeFormTarget targets[] = {&a, &b};
  ASSERT_EQ(read_free_form(source, targets), ReadStatus::ok);
  EXPECT_EQ(a, 3.0f);
  EXPECT_EQ(b, 4.0f);
}

// The first line has 11 characters, tab and leading blanks included, so 59 blanks fill it up to
// 70. Of the 75 x's the last five are dropped and do not turn up in the next read.
TEST(TextRead, KeepsTheFirstCharactersOfTheLineBlankPadded) {
  ScriptedLines source({"   out.txt\t", std::string(75, 'x'), ""});
  std::string text;
  ASSERT_TRUE(read_text(source, 70, text));
  EXPECT_EQ(text, "   out.txt\t" + std::string(59, ' '));
  ASSERT_TRUE(read_text(source, 70, text));
  EXPECT_EQ(text, std::string(70, 'x'));
  // An empty line is still a successful read and gives all blanks; only the missing line after it
  // returns false.
  ASSERT_TRUE(read_text(source, 20, text));
  EXPECT_EQ(text, std::string(20, ' '));
  EXPECT_FALSE(read_text(source, 20, text));
}

}  // namespace
}  // namespace kalven::textio
