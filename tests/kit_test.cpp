// kalven-kit's own rules: typed quantities, the report reader and the
// warnings, each on a small fixture.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <sstream>
#include <streambuf>

#include "analysis/flare.h"
#include "kit/quantity.h"
#include "kit/report_reader.h"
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

std::vector<std::string> codes_at(const Horn& horn, Size guide, std::vector<float> frequencies) {
  const float axial_length = flare_axial_length(horn.h_radius, horn.width, guide.width);
  std::vector<std::string> codes;
  for (const Finding& finding : assess({horn, guide, axial_length, frequencies, kInches})) codes.push_back(finding.code);
  return codes;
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
  EXPECT_TRUE(raises(codes_at(Horn{4.595f, 3.127f, 1.6f, 6.709f}, kXBandGuide, {10.0f}), "throat-does-not-fit"));
  EXPECT_TRUE(raises(codes_at(Horn{0.8f, 3.127f, 6.019f, 6.709f}, kXBandGuide, {10.0f}), "aperture-narrower-than-guide"));
  // t = A^2 / (8 lambda lH) = 36 / (8 0.98357 3.2) = 1.43 at 12 GHz, beyond the H-plane table's 1.00.
  EXPECT_TRUE(raises(codes_at(Horn{6.0f, 3.127f, 6.019f, 3.2f}, kXBandGuide, {12.0f}), "beyond-design-tables"));
}

}  // namespace
}  // namespace kalven::kit
