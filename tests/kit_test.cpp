// kalven-kit's own rules: typed quantities, the report reader and the
// warnings, each on a small fixture.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <streambuf>

#include "analysis/flare.h"
#include "analysis/gain_models.h"
#include "analysis/horn_gain.h"
#include "core/decibels.h"
#include "kit/quantity.h"
#include "kit/report_reader.h"
#include "kit/command_names.h"
#include "kit/partial_response.h"
#include "kit/series_reducer.h"
#include "kit/simulation_report.h"
#include "kit/subcommands.h"
#include "kit/warnings.h"

namespace kalven::kit {
namespace {

template <typename T>
std::string error_of(const Parsed<T>& parsed) {
  const std::string* error = std::get_if<std::string>(&parsed);
  return error == nullptr ? "" : *error;
}

TEST(Quantities, LengthsSizesAndFrequenciesWithTheirUnits) {
  // Each typed length in inches, computed as kalven's dialog does: typed / factor in single precision.
  EXPECT_EQ(std::get<float>(parse_length_inches("22.86mm", kInches)), 22.86f / 25.4f);
  EXPECT_EQ(std::get<float>(parse_length_inches("2.286cm", kInches)), 2.286f / 2.54f);
  EXPECT_EQ(std::get<float>(parse_length_inches("0.9in", kMillimetres)), 0.9f);
  EXPECT_EQ(std::get<float>(parse_length_inches("22.86", kMillimetres)), 22.86f / 25.4f);
  const Size size = std::get<Size>(parse_size_inches("0.9x0.4in", kMillimetres));
  EXPECT_EQ(size.width, 0.9f);
  EXPECT_EQ(size.height, 0.4f);
  EXPECT_EQ(std::get<float>(parse_frequency_ghz("12GHz")), 12.0f);
  EXPECT_EQ(std::get<float>(parse_frequency_ghz("12500MHz")), 12.5f);
  EXPECT_EQ(std::get<float>(parse_frequency_ghz("9.5")), 9.5f);
  const Band band = std::get<Band>(parse_band("10:14:0.1"));
  EXPECT_EQ(band.start_ghz, 10.0f);
  EXPECT_EQ(band.stop_ghz, 14.0f);
  EXPECT_EQ(band.step_ghz, 0.1f);
}

TEST(Quantities, BadTextIsRefusedWithAMessage) {
  const std::pair<std::string, std::string> cases[] = {
      {error_of(parse_length_inches("abc", kInches)), "'abc' is not a length (a number with mm, cm or in)"},
      {error_of(parse_length_inches("-3mm", kInches)), "'-3mm' is not a positive length"},
      {error_of(parse_length_inches("0", kInches)), "'0' is not a positive length"},
      {error_of(parse_size_inches("0.9in", kInches)), "'0.9in' is not a size WIDTHxHEIGHT, such as 0.9x0.4in"},
      {error_of(parse_size_inches("0.9x-1in", kInches)), "'0.9x-1in' must have a positive width and height"},
      {error_of(parse_frequency_ghz("12 GHz")), "'12 GHz' is not a frequency (a number with GHz or MHz)"},
      {error_of(parse_frequency_ghz("0GHz")), "'0GHz' is not a positive frequency"},
      {error_of(parse_frequency_ghz("nan")), "'nan' is not a frequency (a number with GHz or MHz)"},
      {error_of(parse_band("10:14")), "'10:14' is not a band START:STOP:STEP in GHz, such as 10:14:0.1"},
      {error_of(parse_band("14:10:1")), "band '14:10:1': the stop lies below the start"},
      {error_of(parse_band("10:14:0")), "band '10:14:0': '0' is not a positive frequency"},
  };
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

// A report as kalven writes it (CR LF line ends), with one design in centimetres.
const std::string kReport =
    "\r\n     KALVEN   \r\n     Code: Quorvelanthine\r\n\r\n"
    "     Design of TE-10 Mode Rectangular Horn\r\n\r\n"
    "     Frequency (GHz):    12.000  Design Gain:   20.00 Units: cm \r\n"
    "     Aperture: Width:  11.672   Height:   7.942\r\n"
    "     Slant Radii, H Plane:  16.497   E Plane:  15.542\r\n"
    "     Axial Length:  12.848\r\n"
    "     Sidewall Center Lengths: H:  13.267   E:  13.557\r\n"
    "     Input Waveguide Width:   2.286   Height:   1.016\r\n"
    "     H Plane Fixed, SE: 0.260   SH: 0.400\r\n"
    "\r\n                 Gain    3 dB Beamwidths\r\n";

TEST(ReportReader, ReadsTheDesignBlockIntoInches) {
  std::istringstream in(kReport);
  const Parsed<ReportedHorn> parsed = read_report(in, "horn.txt");
  ASSERT_EQ(error_of(parsed), "");
  const ReportedHorn& horn = std::get<ReportedHorn>(parsed);
  EXPECT_EQ(horn.frequency_ghz, 12.0f);
  EXPECT_EQ(horn.gain_goal_db, 20.0f);
  EXPECT_EQ(horn.design.horn.width, 11.672f / 2.54f);
  EXPECT_EQ(horn.design.horn.height, 7.942f / 2.54f);
  EXPECT_EQ(horn.design.horn.h_radius, 16.497f / 2.54f);
  EXPECT_EQ(horn.design.horn.e_radius, 15.542f / 2.54f);
  EXPECT_EQ(horn.design.axial_length, 12.848f / 2.54f);
  EXPECT_EQ(horn.design.h_sidewall, 13.267f / 2.54f);
  EXPECT_EQ(horn.design.e_sidewall, 13.557f / 2.54f);
  EXPECT_EQ(horn.guide.width, 2.286f / 2.54f);
  ASSERT_TRUE(horn.fixer.has_value());
  EXPECT_EQ(*horn.fixer, LengthFixer::h_plane);
  EXPECT_EQ(horn.se, 0.26f);
}

TEST(ReportReader, NamesTheLineItCouldNotRead) {
  struct Case {
    std::string text;
    std::string error;
  };
  const auto edited = [](std::string_view from, std::string_view to) {
    std::string report = kReport;
    return report.replace(report.find(from), from.size(), to);
  };
  const auto cut_after = [](std::string_view text) { return kReport.substr(0, kReport.find(text) + text.size()); };
  const Case cases[] = {
      {"", "r.txt:1: expected the report banner 'KALVEN', read the end of the file (not a report that kalven wrote?)"},
      {"just some notes\r\n", "r.txt:1: expected the report banner 'KALVEN', read 'just some notes' (not a report that kalven wrote?)"},
      {"\r\n     KALVEN   \r\n", "r.txt:3: expected a design block 'Design of TE-10 Mode Rectangular Horn', read the end of the file (not a report that kalven wrote?)"},
      {edited("11.672", "******"), "r.txt:8: expected 'Aperture: Width: A Height: B', read 'Aperture: Width:  ******   Height:   7.942' (not a report that kalven wrote?)"},
      // A file cut inside a number, or just after it, before its line's end.
      {cut_after("Height:   1.0"), "r.txt:12: the file ends inside 'Input Waveguide Width:   2.286   Height:   1.0', before the end of its line (cut short?)"},
      {cut_after("Axial Length:  12.848"), "r.txt:10: the file ends inside 'Axial Length:  12.848', before the end of its line (cut short?)"},
      {cut_after("SE: 0.260   SH: 0.4"), "r.txt:13: the file ends inside 'H Plane Fixed, SE: 0.260   SH: 0.4', before the end of its line (cut short?)"},
      {cut_after("Height:   1.016\r\n"), ""},
      // A number that does not end at its field's end.
      {edited("12.848", "12.84 8"), "r.txt:10: expected 'Axial Length: L', read 'Axial Length:  12.84 8' (not a report that kalven wrote?)"},
      {edited("7.942", "7.9x2"), "r.txt:8: expected 'Aperture: Width: A Height: B', read 'Aperture: Width:  11.672   Height:   7.9x2' (not a report that kalven wrote?)"},
      {edited("20.00", "20.0 0"), "r.txt:7: expected 'Frequency (GHz): F Design Gain: G Units: U', read 'Frequency (GHz):    12.000  Design Gain:   20.0 0 Units: cm' (not a report that kalven wrote?)"},
      // The raw bytes of a binary file are escaped; an endless line is refused.
      {std::string("\r\n\x7f" "ELF\x02\x01\x01\0\xff\n", 12), "r.txt:2: expected the report banner 'KALVEN', read '\\x7FELF\\x02\\x01\\x01\\x00\\xFF' (not a report that kalven wrote?)"},
      {"\r\n     KALVEN   \r\n" + std::string(5000, 'x'), "r.txt:3: a line longer than 4096 bytes (not a report that kalven wrote?)"},
      {"binary\n" + std::string(5000, '\xff'), "r.txt:1: expected the report banner 'KALVEN', read 'binary' (not a report that kalven wrote?)"},
      {std::string(90, 'x') + "\n", "r.txt:1: expected the report banner 'KALVEN', read '" + std::string(80, 'x') + "...' (not a report that kalven wrote?)"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    EXPECT_EQ(error_of(read_report(in, "r.txt")), c.error);
  }
}

// A report of `filler_lines` notes lines before its design block, made as it
// is read: a reader that kept it would hold gigabytes.
class LongReport : public std::streambuf {
 public:
  explicit LongReport(size_t filler_blocks) : blocks_left_(filler_blocks) {
    for (int i = 0; i < 1000; ++i) filler_ += "     notes notes notes notes notes notes notes notes notes\r\n";
    serve(opening_);
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (blocks_left_ > 0) {
      --blocks_left_;
      serve(filler_);
    } else if (!served_report_) {
      served_report_ = true;
      serve(report_);
    } else {
      return traits_type::eof();
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  void serve(std::string& text) { setg(text.data(), text.data(), text.data() + text.size()); }

  size_t blocks_left_;
  bool served_report_ = false;
  std::string opening_ = "\r\n     KALVEN   \r\n";
  std::string filler_;
  std::string report_ = kReport;
};

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(ReportReader, ReadsAnyLengthOfFileInBoundedMemory) {
  constexpr size_t kBlocks = 4000;  // 4 million lines, 240 MB
  LongReport report(kBlocks);
  std::istream in(&report);
  const long before = peak_rss_kib();
  const Parsed<ReportedHorn> parsed = read_report(in, "long.txt");
  ASSERT_EQ(error_of(parsed), "");
  EXPECT_EQ(std::get<ReportedHorn>(parsed).frequency_ghz, 12.0f);
  EXPECT_LT(peak_rss_kib() - before, 16 * 1024) << "the reader grew by more than 16 MB";
}

TEST(ReportReader, SaysWhyAFileCannotBeRead) {
  const std::string folder = ::testing::TempDir();
  EXPECT_EQ(error_of(read_report_file(folder)), "cannot read '" + folder + "': Is a directory");
  EXPECT_EQ(error_of(read_report_file(folder + "/no-such-report.txt")),
            "cannot read '" + folder + "/no-such-report.txt': No such file or directory");
}

constexpr Size kXBandGuide{0.9f, 0.4f};  // inches

std::vector<Finding> findings_at(const Horn& horn, Size guide, Band frequencies, bool table_beamwidths = true) {
  const float axial_length = flare_axial_length(horn.h_radius, horn.width, guide.width);
  return assess({horn, guide, axial_length, frequencies, kInches, table_beamwidths});
}

std::vector<std::string> codes_at(const Horn& horn, Size guide, std::vector<float> frequencies) {
  // The frequencies as a band through them (they are given in rising order, equally spaced).
  const Band band{frequencies.front(), frequencies.back(),
                  frequencies.size() > 1 ? frequencies[1] - frequencies[0] : 1.0f};
  std::vector<std::string> codes;
  for (const Finding& finding : findings_at(horn, guide, band)) codes.push_back(finding.code);
  return codes;
}

const Finding* finding_of(const std::vector<Finding>& findings, std::string_view code) {
  const auto found = std::find_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.code == code; });
  return found == findings.end() ? nullptr : &*found;
}

bool raises(const std::vector<std::string>& codes, std::string_view code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A horn on the 0.9 x 0.4 in guide whose two flares meet the guide at the same axial length.
Horn fitting_horn(float width, float height, float axial_length) {
  return Horn{width, height, fitted_slant_radius(axial_length, height, kXBandGuide.height),
              fitted_slant_radius(axial_length, width, kXBandGuide.width)};
}

TEST(Warnings, EachConditionRaisesItsFinding) {
  using Codes = std::vector<std::string>;
  const Horn worked = fitting_horn(4.595f, 3.127f, 5.069f);
  // At 10 GHz the worked horn is in the ground where the model holds: only the far-field note.
  EXPECT_EQ(codes_at(worked, kXBandGuide, {10.0f}), (Codes{"far-field-distance"}));
  // TE-10 of a 0.9 in guide cuts off at 11.80285 / 1.8 = 6.557 GHz; an error comes first.
  EXPECT_EQ(codes_at(worked, kXBandGuide, {6.5f, 8.0f}).front(), "below-cutoff");
  // TE-20 propagates above 11.80285 / 0.9 = 13.11 GHz.
  EXPECT_TRUE(raises(codes_at(worked, kXBandGuide, {13.5f}), "overmoded"));
  // s = 3.127^2 / (8 (11.80285 / 12) 6.019) = 0.2065: between the entries 0.20 and 0.24.
  EXPECT_TRUE(raises(codes_at(worked, kXBandGuide, {12.0f}), "e-plane-10db-jump"));
  // 0.95 x 0.5 in is under a wavelength (1.18 in) at 10 GHz.
  EXPECT_TRUE(raises(codes_at(fitting_horn(0.95f, 0.5f, 2.0f), kXBandGuide, {10.0f}), "aperture-under-a-wavelength"));
  // Radii that put the E-plane apex far nearer the aperture than the H-plane one.
  // A horn that cannot be built is an error that ends the command as a usage error.
  const std::vector<Finding> misfit = findings_at(Horn{4.595f, 3.127f, 1.6f, 6.709f}, kXBandGuide, {10.0f, 10.0f, 1.0f});
  ASSERT_NE(finding_of(misfit, "throat-does-not-fit"), nullptr);
  EXPECT_EQ(finding_of(misfit, "throat-does-not-fit")->severity, Finding::Severity::error);
  EXPECT_EQ(finding_of(misfit, "throat-does-not-fit")->status, kUsageError);
  const std::vector<Finding> narrow = findings_at(Horn{0.8f, 3.127f, 6.019f, 6.709f}, kXBandGuide, {10.0f, 10.0f, 1.0f});
  ASSERT_NE(finding_of(narrow, "aperture-narrower-than-guide"), nullptr);
  EXPECT_EQ(finding_of(narrow, "aperture-narrower-than-guide")->status, kUsageError);
  EXPECT_EQ(findings_at(worked, kXBandGuide, {6.5f, 6.5f, 1.0f}).front().status, kPhysicsError);
  // t = A^2 / (8 lambda lH) = 36 / (8 0.98357 3.2) = 1.43 at 12 GHz, beyond the H-plane table's 1.00.
  EXPECT_TRUE(raises(codes_at(Horn{6.0f, 3.127f, 6.019f, 3.2f}, kXBandGuide, {12.0f}), "beyond-design-tables"));
  // f_c = 6.557 GHz: 6.8 GHz lies within 5 % above it; WR-90's recommended band starts at 8.2 GHz.
  EXPECT_TRUE(raises(codes_at(worked, kXBandGuide, {6.8f}), "near-cutoff"));
  EXPECT_TRUE(raises(codes_at(worked, kXBandGuide, {7.5f}), "below-guide-band"));
  EXPECT_FALSE(raises(codes_at(worked, kXBandGuide, {7.5f}), "near-cutoff"));
  // A guide typed higher than wide.
  EXPECT_TRUE(raises(codes_at(worked, Size{0.4f, 0.9f}, {12.0f}), "guide-sides-swapped"));
}

TEST(Warnings, TheJumpWarningQuotesTheHornsOwnPhaseErrorAndAPatternDropsTableWarnings) {
  const Horn worked = fitting_horn(4.595f, 3.127f, 5.069f);
  // s = B^2 / (8 lambda lE), computed here in double precision at both ends of the range.
  const auto s_at = [&](double f) {
    return 3.127 * 3.127 / (8.0 * (11.80285 / f) * static_cast<double>(worked.e_radius));
  };
  const std::vector<Finding> findings = findings_at(worked, kXBandGuide, {12.0f, 13.0f, 1.0f});
  const Finding* jump = finding_of(findings, "e-plane-10db-jump");
  ASSERT_NE(jump, nullptr);
  char expected[64];
  std::snprintf(expected, sizeof expected, "s = %.3f to %.3f from 12.000 to 13.000 GHz", s_at(12.0), s_at(13.0));
  EXPECT_NE(jump->message.find(expected), std::string::npos) << jump->message;
  // The pattern's beamwidths come from the cut, not the tables.
  EXPECT_EQ(finding_of(findings_at(worked, kXBandGuide, {12.0f, 13.0f, 1.0f}, false), "e-plane-10db-jump"), nullptr);
}

TEST(Warnings, AWideFlareIsNamedWithItsHalfAngle) {
  // A = 4 in flaring from a slant radius of 3 in: asin(2 / 3) = 41.8 degrees, beyond 30.
  const Horn wide{4.0f, 1.0f, 3.0f, 3.0f};
  const std::vector<Finding> findings = findings_at(wide, kXBandGuide, {10.0f, 10.0f, 1.0f});
  const Finding* flare = finding_of(findings, "wide-flare");
  ASSERT_NE(flare, nullptr);
  char expected[32];
  std::snprintf(expected, sizeof expected, "%.1f degrees", std::asin(2.0 / 3.0) * 180.0 / 3.14159265358979);
  EXPECT_NE(flare->message.find(expected), std::string::npos) << flare->message;
  // The worked horn's flares open at asin(4.595 / (2 6.709)) = 20 degrees: no warning.
  EXPECT_EQ(finding_of(findings_at(fitting_horn(4.595f, 3.127f, 5.069f), kXBandGuide, {10.0f, 10.0f, 1.0f}), "wide-flare"),
            nullptr);
}

TEST(Quantities, OutOfRangeFrequenciesAndBandsAreRefusedSayingWhy) {
  EXPECT_EQ(error_of(parse_frequency_ghz("12000")),
            "'12000' is too high: above 1000 GHz, beyond every standard waveguide's band; did you mean 12000 MHz?");
  EXPECT_EQ(error_of(parse_frequency_ghz("2000000MHz")), "'2000000MHz' is too high: above 1000 GHz, beyond every standard waveguide's band");
  EXPECT_EQ(error_of(parse_frequency_ghz("999")), "");
  // 2^-20 = 9.5e-7 GHz: the spacing of floats between 8 and 16.
  EXPECT_EQ(error_of(parse_band("10:14:1e-30")),
            "band '10:14:1e-30': the step 1e-30 GHz is below the resolution of single-precision frequencies near 10 "
            "GHz (9.536743e-07 GHz): its points would not be distinct");
  EXPECT_EQ(error_of(parse_band("10:1e30:1")), "band '10:1e30:1': its 1e+30 points are more than a band can count (at most 2147483647)");
  EXPECT_EQ(error_of(parse_band("10:14:1e-6")), "");  // just above the resolution: every point distinct
}

TEST(CommandNames, EditDistanceCountsSingleCharacterEdits) {
  EXPECT_EQ(edit_distance("desing", "design"), 2u);  // two replacements (a transposition)
  EXPECT_EQ(edit_distance("sweep", "swep"), 1u);
  EXPECT_EQ(edit_distance("", "plot"), 4u);
  EXPECT_EQ(edit_distance("analyse", "analyse"), 0u);
}

TEST(SeriesReducer, KeepsAShortSeriesWholeAndALongOneAtItsExtremesPerColumn) {
  SeriesReducer short_series(0.0, 1.0);
  for (int i = 0; i < 100; ++i) short_series.add({i / 99.0, std::sin(i / 10.0)});
  ASSERT_EQ(short_series.points().size(), 100u);
  EXPECT_EQ(short_series.points()[7].y, std::sin(0.7));

  // A million points of a fast wiggle: bounded, and each column's extremes are kept.
  constexpr int kPoints = 1000000;
  SeriesReducer long_series(0.0, 1.0);
  double highest = -2.0, lowest = 2.0;
  for (int i = 0; i < kPoints; ++i) {
    const double y = std::sin(i * 0.37) + (i == 500000 ? 5.0 : 0.0);  // one spike
    highest = std::max(highest, y);
    lowest = std::min(lowest, y);
    long_series.add({static_cast<double>(i) / (kPoints - 1), y});
  }
  const std::vector<figures::Point> points = long_series.points();
  EXPECT_LE(points.size(), 4u * SeriesReducer::kColumns);
  double kept_highest = -2.0, kept_lowest = 2.0;
  for (const figures::Point& point : points) {
    kept_highest = std::max(kept_highest, point.y);
    kept_lowest = std::min(kept_lowest, point.y);
  }
  EXPECT_EQ(kept_highest, highest);
  EXPECT_EQ(kept_lowest, lowest);
  EXPECT_EQ(points.front().x, 0.0);
  EXPECT_EQ(points.back().x, 1.0);
}

TEST(PartialResponse, KeepsWhatCanBeComputedAndTheRestIsExactlyTheWholeRow) {
  // The 13 dB WR-90 horn of kalven's 12 GHz design: at 12 GHz its beamwidths meet a math error.
  const Horn horn{54.118f / 25.4f, 36.824f / 25.4f, 26.964f / 25.4f, 36.634f / 25.4f};
  ResponseFailures failures;
  for (const float f : {10.0f, 11.0f, 13.0f}) {
    const ResponseRow partial = partial_response_at(f, horn, failures);
    const ResponseRow whole = response_at(f, horn);
    EXPECT_EQ(std::memcmp(&partial, &whole, sizeof whole), 0) << f;
  }
  EXPECT_TRUE(failures.empty());
  const ResponseRow row = partial_response_at(12.0f, horn, failures);
  EXPECT_TRUE(std::isnan(row.e_3db));
  EXPECT_TRUE(std::isnan(row.h_10db));
  EXPECT_EQ(row.gain_db, power_ratio_to_db(horn_gain(12.0f, horn)));
  ASSERT_FALSE(failures.empty());
  const std::vector<Finding> findings = failures.findings();
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].message,
            "the beamwidths could not be computed at 12.000 GHz (horn_beamwidths: square root of a negative number): "
            "those values are left empty");
  // A gain model that meets the same error is left empty as a whole and named in its own warning.
  ResponseFailures model_failures;
  const ModelResponse model = partial_model_response(GainModel::classical, 12.0f, horn, {}, model_failures);
  EXPECT_TRUE(std::isnan(model.directivity_dbi));
  EXPECT_FALSE(model.e_3db_deg.has_value());
  ASSERT_EQ(model_failures.findings().size(), 1u);
  EXPECT_EQ(model_failures.findings()[0].message.rfind(
                "the classical model's response could not be computed at 12.000 GHz (model_response: ", 0),
            0u);
}

// The README's horn (inches), and one with its E-plane slant radius shorter
// than half its height: the E-plane walls have no apex, so the spherical and
// diffraction models' apex distance is the square root of a negative number,
// while the classical and range models, which need no apex, still have their
// quadratic phase.
constexpr Horn kReadmeHorn{4.595f, 3.127f, 6.019f, 6.709f};
constexpr Horn kApexlessHorn{4.595f, 3.127f, 1.5f, 6.709f};

// A full-wave run of two frequencies as the solver's results give it; at
// 14 GHz two beamwidths are missing (the level not reached within 90
// degrees), and the energy balance is off by 1.5 %.
simulation::SimulationResult two_frequency_run(simulation::MeshLevel level = simulation::MeshLevel::normal,
                                               double directivity_offset = 0.0) {
  simulation::SimulationResult result{level, simulation::mesh_density(level), 123456, 1 << 20, 65.4, 98765, 3.2, {}};
  const std::vector<simulation::CutSample> cut = {{0.0, 0.0}, {10.0, -3.5}, {20.0, -12.25}};
  const double d = directivity_offset;
  result.frequencies.push_back(
      {12.0, -28.4, 19.99 + d, 19.98 + d, {1.0, 1.004, 1.003}, cut, cut, {20.1, 33.0}, {22.4, 39.5}});
  result.frequencies.push_back({14.0, -30.1, 20.44 + d, 20.43 + d, {1.0, 0.985, 0.99}, cut, cut,
                                {17.3, std::nullopt}, {std::nullopt, 33.8}});
  return result;
}

// A single level's figures go out with the level's typical uncertainty,
// each model's figures under the model's own name (the classical one too,
// when it is the only one), the energy balance in every form, and a balance
// off by more than 1 % as a warning.
TEST(SimulationReport, OneLevelsFiguresCarryTheLevelsTypicalUncertaintyAndTheBalance) {
  const simulation::SimulationResult run = two_frequency_run();
  const SimulationReport report =
      simulation_report({&run}, kReadmeHorn, classical_only(), {{Finding::Severity::warning, "code", "a warning"}});
  const simulation::FigureUncertainties typical = simulation::typical_uncertainties(simulation::MeshLevel::normal);
  EXPECT_EQ(report.basis, UncertaintyBasis::typical);
  EXPECT_EQ(report.rows[0].directivity.uncertainty, typical.directivity_db);
  const std::string text = simulation_text(report);
  EXPECT_EQ(text.rfind("Full-wave check with openEMS against the classical model\n"
                       "Mesh normal (20 cells per wavelength, 80 across the E-plane walls), 123456 cells; solver 1 min 5 "
                       "s, far field 3 s\n"
                       "+- is the normal mesh's typical uncertainty on the reference designs",
                       0),
            0u)
      << text;
  // The classical column is the aperture model's: 20.00 and 20.71 dBi are
  // this horn's classical gains.
  EXPECT_NE(text.find("\n 12.000      -28.4"), std::string::npos) << text;
  EXPECT_NE(text.find("      20.00   -0.01       19.98"), std::string::npos) << text;
  EXPECT_NE(text.find("      1.004\n"), std::string::npos) << text;
  EXPECT_NE(text.find("warning: the energy balance at 14.000 GHz is off by -1.5 % (radiated against accepted "
                      "power)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("warning: a warning\n"), std::string::npos);

  const std::string csv = simulation_csv(report, false);
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "frequency_GHz,s11_dB,s11_uncertainty_dB,directivity_dBi,directivity_uncertainty_dB,classical_gain_dBi,"
            "classical_directivity_difference_dB,realized_gain_dBi,realized_gain_uncertainty_dB,"
            "e_3db_beamwidth_deg,e_3db_beamwidth_uncertainty_deg,classical_e_3db_beamwidth_deg,"
            "classical_e_3db_beamwidth_deg_difference,"
            "e_10db_beamwidth_deg,e_10db_beamwidth_uncertainty_deg,classical_e_10db_beamwidth_deg,"
            "classical_e_10db_beamwidth_deg_difference,"
            "h_3db_beamwidth_deg,h_3db_beamwidth_uncertainty_deg,classical_h_3db_beamwidth_deg,"
            "classical_h_3db_beamwidth_deg_difference,"
            "h_10db_beamwidth_deg,h_10db_beamwidth_uncertainty_deg,classical_h_10db_beamwidth_deg,"
            "classical_h_10db_beamwidth_deg_difference,energy_balance");
  EXPECT_NE(csv.find(",0.985\n"), std::string::npos) << csv;

  const Json json = Json::parse(simulation_json(report, Json::object(), kMillimetres));
  EXPECT_EQ(json["schema_version"], kSimulationSchemaVersion);
  EXPECT_EQ(json["uncertainty"]["basis"], "typical");
  const Json& directivity = json["frequencies"][1]["directivity_dBi"];
  EXPECT_EQ(directivity.size(), 4u);  // openems, uncertainty, classical, classical_difference
  EXPECT_EQ(directivity["openems"].get<float>(), 20.44f);
  EXPECT_NEAR(directivity["classical"].get<float>(), 20.71f, 0.005f);
  EXPECT_EQ(directivity["classical_difference"].get<float>(),
            static_cast<float>(20.44 - directivity["classical"].get<double>()));
  EXPECT_FALSE(directivity.contains("model"));
  EXPECT_EQ(json["frequencies"][1]["power"]["energy_balance"].get<float>(), 0.985f);
  EXPECT_TRUE(json["frequencies"][1]["power"]["trustworthy"].get<bool>());
  EXPECT_EQ(json["levels"].size(), 1u);
  EXPECT_EQ(json["warnings"][1]["code"], "energy-balance");

  // Beyond 2 % the figures are flagged as not to be trusted.
  simulation::SimulationResult off = two_frequency_run();
  off.frequencies[0].power.radiated_w = 1.025;
  const SimulationReport off_report = simulation_report({&off}, kReadmeHorn, classical_only(), {});
  EXPECT_FALSE(Json::parse(simulation_json(off_report, Json::object(), kMillimetres))["frequencies"][0]["power"]
                   ["trustworthy"]
                       .get<bool>());
  EXPECT_NE(off_report.findings[0].message.find(": the figures there are not to be trusted"), std::string::npos);
}

// A study's figures are the fine mesh's, each with the grid convergence
// index of the three levels: here the directivity steps by 0.07 then 0.05
// dB, a first-order sequence for the levels' ratio of 1.4, whose index is
// 1.25 x 0.05 / 0.4 = 0.156 dB.
TEST(SimulationReport, AStudysFiguresCarryTheirGridConvergenceIndex) {
  const simulation::SimulationResult coarse = two_frequency_run(simulation::MeshLevel::coarse, -0.12);
  const simulation::SimulationResult normal = two_frequency_run(simulation::MeshLevel::normal, -0.05);
  const simulation::SimulationResult fine = two_frequency_run(simulation::MeshLevel::fine, 0.0);
  const SimulationReport report = simulation_report({&coarse, &normal, &fine}, kReadmeHorn, classical_only(), {});
  EXPECT_EQ(report.basis, UncertaintyBasis::study);
  ASSERT_TRUE(report.rows[0].directivity.uncertainty);
  EXPECT_NEAR(*report.rows[0].directivity.uncertainty, 1.25 * 0.05 / 0.4, 1e-9);
  EXPECT_EQ(report.rows[0].directivity.full_wave, 19.99);
  EXPECT_NEAR(*report.rows[0].s11.uncertainty, 0.0, 1e-12);  // the same on every mesh
  const Json json = Json::parse(simulation_json(report, Json::object(), kMillimetres));
  EXPECT_EQ(json["uncertainty"]["basis"], "study");
  ASSERT_EQ(json["levels"].size(), 3u);
  EXPECT_EQ(json["levels"][0]["level"], "coarse");
  EXPECT_EQ(json["levels"][0]["frequencies"][0]["directivity_dBi"].get<float>(), static_cast<float>(19.99 - 0.12));
  const std::string text = simulation_text(report);
  EXPECT_NE(text.find("Each mesh      directivity dBi        energy balance\n"
                      "    GHz   coarse   normal     fine    coarse normal   fine\n"
                      " 12.000    19.87    19.94    19.99     1.004  1.004  1.004\n"),
            std::string::npos)
      << text;
  // Read back, the document gives the figures plot simulation draws.
  const SimulationRecord record = read_simulation_json(simulation_json(report, Json::object(), kMillimetres), "run.json");
  ASSERT_EQ(record.frequencies.size(), 2u);
  EXPECT_EQ(static_cast<float>(record.frequencies[0].directivity_dbi), 19.99f);
  EXPECT_NEAR(*record.frequencies[0].uncertainty_db, 1.25 * 0.05 / 0.4, 1e-6);
}

TEST(SimulationReport, EachChosenModelStandsBesideTheFullWaveFiguresWithItsDifference) {
  const simulation::SimulationResult run = two_frequency_run();
  ModelChoice models{{GainModel::diffraction, GainModel::classical, GainModel::range, GainModel::spherical}, {}};
  models.settings.range_inches = 300.0;
  const SimulationReport report = simulation_report({&run}, kReadmeHorn, models, {});
  const std::vector<GainModel> order = {GainModel::classical, GainModel::diffraction, GainModel::range,
                                        GainModel::spherical};
  EXPECT_EQ(report.models, order);
  const Json json = Json::parse(simulation_json(report, Json::object(), kMillimetres));
  const std::string csv = simulation_csv(report, false);
  std::istringstream csv_lines(csv);
  std::string header;
  std::getline(csv_lines, header);
  for (size_t f = 0; f < run.frequencies.size(); ++f) {
    const simulation::FullWaveFrequency& full_wave = run.frequencies[f];
    std::string csv_row;
    std::getline(csv_lines, csv_row);
    for (const GainModel model : order) {
      const std::string name(gain_model_name(model));
      SCOPED_TRACE(name + " at " + std::to_string(full_wave.frequency_ghz) + " GHz");
      const ModelResponse expected =
          model == GainModel::classical
              ? classical_aperture_response(static_cast<float>(full_wave.frequency_ghz), kReadmeHorn)
              : model_response(model, static_cast<float>(full_wave.frequency_ghz), kReadmeHorn, models.settings);
      const Json& directivity = json["frequencies"][f]["directivity_dBi"];
      EXPECT_EQ(directivity["openems"].get<float>(), static_cast<float>(full_wave.directivity_dbi));
      EXPECT_EQ(directivity[name].get<float>(), static_cast<float>(expected.directivity_dbi));
      EXPECT_EQ(directivity[name + "_difference"].get<float>(),
                static_cast<float>(full_wave.directivity_dbi - expected.directivity_dbi));
      const Json& e_3db = json["frequencies"][f]["e_3db_beamwidth_deg"];
      EXPECT_EQ(e_3db[name].get<float>(), static_cast<float>(*expected.e_3db_deg));
      EXPECT_EQ(e_3db[name + "_difference"].get<float>(),
                static_cast<float>(*full_wave.e_plane.at_3db_deg - *expected.e_3db_deg));
      // A figure openEMS did not reach has no difference, whatever the model gives.
      EXPECT_TRUE(json["frequencies"][1]["e_10db_beamwidth_deg"][name + "_difference"].is_null());
      // The CSV carries the same figures, under the model's name.
      EXPECT_NE(header.find("," + name + "_gain_dBi," + name + "_directivity_difference_dB"), std::string::npos);
      EXPECT_NE(csv_row.find(shortest_text(static_cast<float>(expected.directivity_dbi)) + "," +
                             shortest_text(static_cast<float>(full_wave.directivity_dbi - expected.directivity_dbi))),
                std::string::npos);
    }
  }
  const std::string text = simulation_text(report);
  EXPECT_EQ(text.rfind("Full-wave check with openEMS against the classical, diffraction, range and spherical models\n", 0),
            0u);
  for (const char* name : {"classical", "diffraction", "range", "spherical"})
    EXPECT_NE(text.find(std::string("\nBeamwidths against the ") + name + " model\n"), std::string::npos) << name;
  EXPECT_NE(text.find("classical    diff  diffraction    diff   range    diff  spherical    diff"), std::string::npos)
      << text;
}

// A further model that fails is left empty with a warning, in simulate as in
// pattern, and the command goes on with the rest.
TEST(GainModelFailure, LeavesTheModelEmptyWithAWarningAndKeepsTheRest) {
  const ModelChoice models{{GainModel::classical, GainModel::spherical, GainModel::range, GainModel::diffraction},
                           {100.0}};
  const auto expected_warning = [&](const char* model, const char* routine) {
    return std::string("the ") + model + " model's response could not be computed at 12.000 GHz (" + routine +
           ": square root of a negative number): those values are left empty";
  };

  std::vector<Finding> findings;
  const PatternTable pattern = compute_pattern(12.0f, kApexlessHorn, {"-30", "30", "10", false}, models, findings);
  EXPECT_EQ(pattern.gain_dbi, power_ratio_to_db(horn_gain(12.0f, kApexlessHorn)));
  ASSERT_EQ(pattern.models.size(), 3u);
  EXPECT_EQ(pattern.models[0].model, GainModel::spherical);
  EXPECT_EQ(pattern.models[1].model, GainModel::range);
  EXPECT_EQ(pattern.models[2].model, GainModel::diffraction);
  for (const size_t refused : {size_t{0}, size_t{2}}) {
    const ModelCuts& cuts = pattern.models[refused];
    ASSERT_EQ(cuts.e_plane.size(), pattern.e_plane.size());
    for (size_t i = 0; i < pattern.e_plane.size(); ++i) {
      EXPECT_EQ(cuts.e_plane[i].angle_deg, pattern.e_plane[i].angle_deg);
      EXPECT_TRUE(std::isnan(cuts.e_plane[i].relative_db));
      EXPECT_TRUE(std::isnan(cuts.h_plane[i].gain_dbi));
    }
    EXPECT_TRUE(std::isnan(cuts.response.directivity_dbi));
  }
  EXPECT_TRUE(std::isfinite(pattern.models[1].response.directivity_dbi));
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].severity, Finding::Severity::warning);
  EXPECT_EQ(findings[0].code, "response-incomplete");
  EXPECT_EQ(findings[0].message, expected_warning("spherical", "model_cut"));
  EXPECT_EQ(findings[1].message, expected_warning("diffraction", "model_cut"));
  Document document;
  document.command = "pattern";
  document.pattern = pattern;
  document.findings = findings;
  document.unit = kMillimetres;
  const std::string text = render(document, Format::text);
  EXPECT_NE(text.find("\ndiffraction model: no value\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nspherical model: no value\n"), std::string::npos) << text;
  const Json json = Json::parse(render(document, Format::json));
  EXPECT_TRUE(json["pattern"]["models"][2]["gain_dB"].is_null()) << json["pattern"]["models"][2];
  EXPECT_TRUE(json["pattern"]["points"][0]["diffraction_h_dB"].is_null());
  EXPECT_TRUE(json["pattern"]["points"][0]["spherical_h_dB"].is_null());
  EXPECT_FALSE(json["pattern"]["points"][0]["range_h_dB"].is_null());

  simulation::SimulationResult run = two_frequency_run();
  run.frequencies.pop_back();
  const SimulationReport report = simulation_report({&run}, kApexlessHorn, models, {});
  for (const size_t refused : {size_t{1}, size_t{3}}) {
    EXPECT_FALSE(report.rows[0].directivity.models[refused].has_value());
    EXPECT_FALSE(report.rows[0].directivity.difference(refused).has_value());
  }
  EXPECT_TRUE(report.rows[0].directivity.models[0].has_value());
  EXPECT_TRUE(report.rows[0].directivity.models[2].has_value());
  ASSERT_EQ(report.findings.size(), 2u);
  EXPECT_EQ(report.findings[0].message, expected_warning("spherical", "model_response"));
  EXPECT_EQ(report.findings[1].message, expected_warning("diffraction", "model_response"));
}

}  // namespace
}  // namespace kalven::kit
