// The dialog's own rules: yes/no answers, the point count of a sweep, and
// the exact lines of the summary and the frequency-response report.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "dialog/design_summary.h"
#include "dialog/response_report.h"
#include "dialog/sweep.h"
#include "dialog/yes_no.h"

namespace kalven::dialog {
namespace {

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

TEST(SweepPointCount, EndsTheBandWithinFourTenthsOfAStepBeyondStop) {
  struct Case {
    float start, stop, step;
    int32_t points;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {8.0f, 12.0f, 0.5f, 9},   {8.0f, 12.4f, 0.5f, 10}, {8.0f, 12.2f, 0.5f, 9}, {12.0f, 8.0f, 0.5f, -6},
      {12.0f, 8.0f, -0.5f, 9},  {8.0f, 12.0f, 0.0f, 0},  {8.0f, 8.0f, 0.0f, 0},  {1.0f, 11.0f, 0.1f, 101},
      {10.0f, 14.0f, 1.0f, 5},  {1.0f, 200.0f, 1.0f, 200}, {1.0f, 1e30f, 1.0f, 0}, {1.0f, inf, 1.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.stop << " " << c.step);
    EXPECT_EQ(sweep_point_count(c.start, c.stop, c.step), c.points);
  }
}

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
  design.horn = Horn{4.595f, 3.127f, 6.019f, 6.709f};
  design.h_sidewall = 5.395f;
  design.e_sidewall = 5.249f;
  design.gain_ratio = 100.0f;
  return design;
}

TEST(DesignSummary, ShowsTheGainAndTheDimensionsInTheChosenUnit) {
  RecordedSink console;
  write_design_summary(console, worked_design(), 20.0f, kLengthUnits[0]);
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

ReportedDesign reported(int32_t length_fixer) {
  return ReportedDesign{12.0f, 20.0f, &kLengthUnits[1], 0.26f, 0.4f, length_fixer, 0.9f, 0.4f, worked_design()};
}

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
  constexpr size_t kDesignAndDimensionLines = 9;
  constexpr size_t kHeaderLines = 4;
  for (const auto& [choice, fixer_lines] : cases) {
    SCOPED_TRACE(choice);
    RecordedSink console;
    RecordedSink report;
    bool banner_written = true;
    write_report_head(console, report, banner_written, reported(choice));
    ASSERT_EQ(report.lines.size(), kDesignAndDimensionLines + fixer_lines.size() + kHeaderLines);
    const std::vector<std::string> after_dimensions(report.lines.begin() + kDesignAndDimensionLines,
                                                    report.lines.end() - kHeaderLines);
    EXPECT_EQ(after_dimensions, fixer_lines);
  }
}

TEST(ResponseRow, FillsSeventyFiveColumnsWithThePhaseCentresInTheUnit) {
  RecordedSink console;
  RecordedSink report;
  const ResponseRow row{10.0f, 20.29f, 14.58f, 17.16f, 46.75f, 37.02f, 3.868f, 4.071f};
  write_response_row(console, report, row, kLengthUnits[0]);
  const std::string expected = "       10.0000   20.29     14.6     17.2     46.8     37.0   9.825   10.340";
  EXPECT_EQ(expected.size(), 75u);
  EXPECT_EQ(report.lines, std::vector<std::string>{expected});
  EXPECT_EQ(console.lines, std::vector<std::string>{expected});
}

}  // namespace
}  // namespace kalven::dialog
