// The dialog's own rules: yes/no answers and the exact lines of the summary and the frequency-response report.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "dialog/design_summary.h"
#include "dialog/driver.h"
#include "dialog/response_report.h"
#include "dialog/sweep.h"
#include "dialog/yes_no.h"
#include "scripted_lines.h"

namespace kalven::dialog {
namespace {

// The scan skips letters it does not recognise instead of rejecting the answer: "any" passes over
// the a and stops at n for no, "okay" passes over o, k and a and stops at y for yes. Nothing after
// the deciding letter counts, so "definitely not" is a yes by its d. The two padded cases pin the
// limit: an N in position 20 is still read, a y in position 21 is not.
TEST(YesNoAnswer, TheFirstRecognisedLetterInTheFirstTwentyCharactersDecides) {
  const std::pair<std::string, int32_t> cases[] = {
      {"y", kYes},          {"Yes", kYes},        {"si", kYes},          {"Da", kYes},   {"ja", kYes},
      {"n", kNo},           {"No", kNo},          {"nein", kNo},         {"   y", kYes},  {"ok", kNeither},
      {"1", kNeither},      {"", kNeither},       {"any", kNo},          {"okay", kYes}, {"definitely not", kYes},
      {std::string(20, ' ') + "y", kNeither},      {std::string(19, '.') + "N", kNo},
      {"\xc3\xa9t\xc3\xa9 oui", kNeither},        // no accented or other letters are recognised
  };
  for (const auto& [answer, expected] : cases) {
    SCOPED_TRACE(answer);
    EXPECT_EQ(classify_answer(answer), expected);
  }
}

// Keeps each record as one string and marks a record left open with a trailing "$", so that a
// single comparison of lines also checks which prompts keep the cursor on their line.
class RecordedSink final : public textio::RecordSink {
 public:
  void send_record(std::string_view record, bool left_open) override {
    lines.push_back(std::string(record) + (left_open ? "$" : ""));
  }
  std::vector<std::string> lines;
};

// The worked design: 0.9 x 0.4 in waveguide, 12 GHz, 20 dB, SE 0.26, SH 0.4, E plane fixed.
HornDesign worked_design() {
  HornDesign design{};
  design.axial_length = 5.069f;
  // Horn takes the E-plane radius before the H-plane one, while the summary and the report print H
  // first; swapping the two here would still compile.
  design.horn = Horn{4.595f, 3.127f, 6.019f, 6.709f};
  design.h_sidewall = 5.395f;
  design.e_sidewall = 5.249f;
  // A power ratio of 100 is 10 log10(100) = 20 dB, the gain the tests pass beside this design.
  design.gain_ratio = 100.0f;
  return design;
}

// The design is held in inches and the first unit choice prints centimetres, so each length
// appears times 2.54: the width 4.595 becomes 11.671. The Plate Length line gives the E-plane
// sidewall first (5.249 becomes 13.332) and then the H-plane one (5.395 becomes 13.703), the
// reverse of the radius line below it.
TEST(DesignSummary, ShowsTheGainAndTheDimensionsInTheChosenUnit) {
  RecordedSink console;
  write_design_summary(console, worked_design(), 20.0f, kUnitChoices[0]);
  const std::vector<std::string> expected = {
      "",
      " Actual Gain =   20.00",
      "",
      " Horn Dimensions: cm ",
      " Aperture Width =   11.671    Height =    7.943",
      " Axial  Length  =   12.875",
      " Plate  Length  =   13.332    Length =   13.703",
      "",
      " H Plane Radius =   17.041   E Plane Radius =   15.288",
      "",
      " Do You Want the Frequency Response? $",
  };
  EXPECT_EQ(console.lines, expected);
}

// The second unit choice is inches, so the report shows the design's own numbers unscaled; only
// the fixer choice varies between tests.
ReportedDesign reported(int32_t length_fixer) {
  return ReportedDesign{12.0f, 20.0f, &kUnitChoices[1], 0.26f, 0.4f, length_fixer, 0.9f, 0.4f, worked_design()};
}

// The caller owns the banner flag: the first call finds it false, writes the banner and sets it,
// and a later call given the same flag leaves the banner out.
TEST(ReportHead, WritesTheBannerOnceAndTheDimensionsOnlyToTheReport) {
  RecordedSink console;
  RecordedSink report;
  bool banner_written = false;
  write_report_head(console, report, banner_written, reported(kFixEPlane));
  EXPECT_TRUE(banner_written);
  const std::vector<std::string> design_block = {
      "",
      "     Design of TE-10 Mode Rectangular Horn",
      "",
      "     Frequency (GHz):    12.000  Design Gain:   20.00 Units: in.",
      "     Aperture: Width:   4.595   Height:   3.127",
      "     Slant Radii, H Plane:   6.709   E Plane:   6.019",
  };
  const std::vector<std::string> header = {
      "",
      "                 Gain    3 dB Beamwidths  10 dB Beamwidths    Phase Center",
      "     Freq(GHz)    dB    E Plane  H Plane  E Plane  H Plane  E Plane  H Plane ",
      "",
  };
  std::vector<std::string> expected_console = design_block;
  expected_console.insert(expected_console.end(), header.begin(), header.end());
  EXPECT_EQ(console.lines, expected_console);

  // The report gets 3 banner, 6 design, 3 dimension, 1 fixer and 4 header lines, 17 in all; the
  // console gets only the design block and the header, 10 lines.
  std::vector<std::string> expected_report = {"", "     KALVEN   ", "     Code: Quorvelanthine"};
  expected_report.insert(expected_report.end(), design_block.begin(), design_block.end());
  expected_report.insert(expected_report.end(), {
      "     Axial Length:   5.069",
      "     Sidewall Center Lengths: H:   5.395   E:   5.249",
      "     Input Waveguide Width:   0.900   Height:   0.400",
      "     E Plane Fixed, SE: 0.260   SH: 0.400",
  });
  expected_report.insert(expected_report.end(), header.begin(), header.end());
  EXPECT_EQ(report.lines, expected_report);

  RecordedSink second_console;
  RecordedSink second_report;
  write_report_head(second_console, second_report, banner_written, reported(kFixEPlane));
  EXPECT_EQ(second_report.lines.size(), expected_report.size() - 3) << "no second banner";
}

TEST(ReportHead, TheFixerLineNamesThePlaneOrIsLeftOut) {
  const std::pair<int32_t, std::vector<std::string>> cases[] = {
      {kFixEPlane, {"     E Plane Fixed, SE: 0.260   SH: 0.400"}},
      {kFixHPlane, {"     H Plane Fixed, SE: 0.260   SH: 0.400"}},
      {0, {}},
      {3, {}},
  };
  // Six lines of the design block and three of dimensions. The banner adds none, because the flag
  // starts out true in this test.
  constexpr size_t kDesignAndDimensionLines = 9;
  constexpr size_t kHeaderLines = 4;
  for (const auto& [choice, fixer_lines] : cases) {
    SCOPED_TRACE(choice);
    RecordedSink console;
    RecordedSink report;
    bool banner_written = true;
    write_report_head(console, report, banner_written, reported(choice));
    // The size must hold before the slice below is taken, since its iterators assume at least 13
    // lines; hence an assertion that stops the test.
    ASSERT_EQ(report.lines.size(), kDesignAndDimensionLines + fixer_lines.size() + kHeaderLines);
    const std::vector<std::string> after_dimensions(report.lines.begin() + kDesignAndDimensionLines,
                                                    report.lines.end() - kHeaderLines);
    EXPECT_EQ(after_dimensions, fixer_lines);
  }
}

// Only the two phase centres are lengths and follow the unit: 3.868 in prints as 9.825 cm and
// 4.071 in as 10.340 cm. The same row goes to both sinks.
TEST(ResponseRow, FillsSeventyFiveColumnsWithThePhaseCentresInTheUnit) {
  RecordedSink console;
  RecordedSink report;
  const ResponseRow row{10.0f, 20.29f, 14.58f, 17.16f, 46.75f, 37.02f, 3.868f, 4.071f};
  write_response_row(console, report, row, kUnitChoices[0]);
  const std::string expected = "       10.0000   20.29     14.6     17.2     46.8     37.0   9.825   10.340";
  EXPECT_EQ(expected.size(), 75u);
  EXPECT_EQ(report.lines, std::vector<std::string>{expected});
  EXPECT_EQ(console.lines, std::vector<std::string>{expected});
}

// The dialog in-process, on a scripted console and a report in memory.
class ScriptedConsole {
 public:
  explicit ScriptedConsole(std::vector<std::string> answers) : input_(std::move(answers)) {}
  textio::Console& console() { return console_; }
  const std::vector<std::string>& shown() const { return output_.lines; }

 private:
  RecordedSink output_;
  test_support::ScriptedLines input_;
  // Declared last because members are initialised in declaration order and the console is built
  // from the other two.
  textio::Console console_{output_, input_};
};

class MemoryReport final : public textio::Report {
 public:
  void open(std::string_view typed_name, textio::Console&) override { name = typed_name; }
  void send_record(std::string_view record, bool) override { lines.emplace_back(record); }
  std::string name;
  std::vector<std::string> lines;
};

// The dialog announces its end by throwing RunEnded; catching it here turns the end into a value
// the tests can inspect. Other exceptions pass through to the test.
textio::RunEnd run_to_its_end(ScriptedConsole& scripted, MemoryReport& report) {
  try {
    run(scripted.console(), report);
  } catch (const textio::RunEnded& ended) {
    return ended.end();
  }
}

// The answers are consumed strictly in order, so a question added to or removed from the dialog
// shifts all the later ones. "1" fixes the E plane and "10 14 1" sweeps from 10 to 14 GHz in steps
// of 1.
TEST(DialogInProcess, TheWorkedDesignIsSweptIntoTheReportAndTheRunStops) {
  ScriptedConsole scripted({"horn.txt", "2", "0.9 0.4", "12 20", "0.26 0.4", "1", "y", "10 14 1", "n", "0 0", "0 0", "0"});
  MemoryReport report;
  const textio::RunEnd end = run_to_its_end(scripted, report);
  EXPECT_EQ(end.kind, textio::RunEnd::Kind::stop);
  EXPECT_EQ(report.name.substr(0, 8), "horn.txt");
  // Banner (3 lines), design block (6), dimensions block (3), fixer line,
  // table header (4) and five rows, 10 to 14 GHz.
  ASSERT_EQ(report.lines.size(), 22u);
  // Indices count from zero: 3 + 6 + 3 lines come before the fixer line, which puts it at 12. The
  // header takes 13 to 16 and the rows 17 to 21, so 12 GHz, the third row, is at 19.
  EXPECT_EQ(report.lines[12], "     E Plane Fixed, SE: 0.260   SH: 0.400");
  EXPECT_EQ(report.lines[19].substr(0, 14), "       12.0000");
  EXPECT_NE(std::find(scripted.shown().begin(), scripted.shown().end(), " Actual Gain =   20.00"),
            scripted.shown().end());
}

TEST(DialogInProcess, TheEndOfInputAndARefusedAnswerEndTheRunWithTheirFatalErrors) {
  struct Case {
    std::vector<std::string> answers;
    textio::FatalError error;
  };
  // The first script is valid but runs out, so the next read meets the end of input. "two" is not
  // a number at all, while 99999999999 is well formed but exceeds the 32-bit integer maximum of
  // 2147483647.
  const Case cases[] = {
      {{"horn.txt", "2"}, textio::FatalError::end_of_file},
      {{"horn.txt", "two"}, textio::FatalError::syntax},
      {{"horn.txt", "99999999999"}, textio::FatalError::conversion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.back());
    ScriptedConsole scripted(c.answers);
    MemoryReport report;
    const textio::RunEnd end = run_to_its_end(scripted, report);
    EXPECT_EQ(end.kind, textio::RunEnd::Kind::fatal);
    EXPECT_EQ(end.error, c.error);
    EXPECT_EQ(end.unit, textio::kConsoleInputUnit);
  }
}

}  // namespace
}  // namespace kalven::dialog
