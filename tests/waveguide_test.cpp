#include "analysis/waveguide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kalven {
namespace {

TEST(StandardWaveguides, RunFromWr2300DownToWr3InOrderOfSize) {
  const auto sizes = standard_waveguides();
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.front().eia, "WR-2300");
  EXPECT_EQ(sizes.back().eia, "WR-3");
  for (size_t i = 1; i < sizes.size(); ++i) {
    SCOPED_TRACE(sizes[i].eia);
    EXPECT_LT(sizes[i].width_in, sizes[i - 1].width_in);
    EXPECT_GT(sizes[i].band_low_ghz, sizes[i - 1].band_low_ghz);
  }
}

TEST(StandardWaveguides, EachBandCarriesTe10Alone) {
  // The recommended band starts above the TE-10 cutoff and ends below the
  // next mode's; the EIA number is the width in hundredths of an inch,
  // rounded (WR-6 is 0.065 in wide).
  for (const WaveguideSize& size : standard_waveguides()) {
    SCOPED_TRACE(size.eia);
    EXPECT_GT(size.width_in, size.height_in);
    EXPECT_LT(size.band_low_ghz, size.band_high_ghz);
    EXPECT_GT(size.band_low_ghz, cutoff_frequency_ghz(kTe10, size.width_in, size.height_in));
    EXPECT_LT(size.band_high_ghz, cutoff_frequency_ghz(kTe20, size.width_in, size.height_in));
    EXPECT_LT(size.band_high_ghz, cutoff_frequency_ghz(kTe01, size.width_in, size.height_in));
    const float hundredths = std::stof(std::string(size.eia.substr(3)));
    EXPECT_NEAR(size.width_in * 100.0f, hundredths, 0.51f);
  }
}

TEST(StandardWaveguides, NoDesignationNamesTwoSizes) {
  std::set<std::string_view> names;
  for (const WaveguideSize& size : standard_waveguides()) {
    for (const std::string_view name : {size.eia, size.iec, size.british}) {
      if (name.empty()) continue;
      EXPECT_TRUE(names.insert(name).second) << name;
    }
  }
}

TEST(StandardWaveguides, MillimetresFollowFromInches) {
  const auto wr90 = find_waveguide("WR-90");
  ASSERT_TRUE(wr90.has_value());
  EXPECT_FLOAT_EQ(width_mm(*wr90), 22.86f);
  EXPECT_FLOAT_EQ(height_mm(*wr90), 10.16f);
}

TEST(FindWaveguide, AcceptsEachSystemsNameInEitherCaseWithOrWithoutASeparator) {
  struct Case {
    std::string_view name;
    std::string_view eia;  // empty: no such size
  };
  const Case cases[] = {
      {"WR-90", "WR-90"},   {"WR90", "WR-90"},      {"wr90", "WR-90"},     {"Wr 90", "WR-90"},
      {"WG16", "WR-90"},    {"wg-16", "WR-90"},     {"R100", "WR-90"},     {"r 100", "WR-90"},
      {"WR-2300", "WR-2300"}, {"WG00", "WR-2300"},  {"R3", "WR-2300"},     {"WR-3", "WR-3"},
      {"WG32", "WR-3"},     {"R2600", "WR-3"},      {"WG9A", "WR-340"},    {"wg11a", "WR-229"},
      {"R1200", "WR-8"},    {"WR-42", "WR-42"},     // WR-42 is not half as high as it is wide
      {"WR-91", ""},        {"WR--90", ""},         {"WR-9 0", ""},        {" WR90", ""},
      {"WR", ""},           {"", ""},               {"90", ""},            {"WG9", ""},
      {"R-", ""},           {"WR-090", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = find_waveguide(c.name);
    if (c.eia.empty()) {
      EXPECT_FALSE(found.has_value());
    } else {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->eia, c.eia);
    }
  }
}

TEST(CutoffFrequency, Wr90Te10MatchesThePublishedValue) {
  // WR-90 (22.86 mm wide): TE-10 cutoff 6.557 GHz in the EIA/IEC size
  // tables; c / (2a) with c = 299 792 458 m/s gives 6.55715 GHz.
  const double exact = 299792458.0 / (2.0 * 0.02286) / 1e9;
  ASSERT_NEAR(exact, 6.557, 0.0005);
  EXPECT_NEAR(cutoff_frequency_ghz(kTe10, 0.9f, 0.4f), exact, 1e-5 * exact);
}

TEST(CutoffFrequency, FollowsTheModeIndicesInBothDimensions) {
  // c/2 sqrt((m/a)^2 + (n/b)^2) in double, with c = 11.80285 in GHz.
  struct Case {
    TeMode mode;
    float a_in;
    float b_in;
  };
  const Case cases[] = {{kTe10, 0.9f, 0.4f}, {kTe20, 0.9f, 0.4f}, {kTe01, 0.9f, 0.4f},
                        {{1, 1}, 0.9f, 0.4f}, {{3, 2}, 2.84f, 1.34f}, {kTe01, 0.42f, 0.17f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "TE" << c.mode.m << c.mode.n << " in " << c.a_in << " x " << c.b_in);
    const double m_over_a = c.mode.m / static_cast<double>(c.a_in);
    const double n_over_b = c.mode.n / static_cast<double>(c.b_in);
    const double expected = 11.80285 / 2.0 * std::sqrt(m_over_a * m_over_a + n_over_b * n_over_b);
    EXPECT_NEAR(cutoff_frequency_ghz(c.mode, c.a_in, c.b_in), expected, 1e-6 * expected);
  }
}

TEST(PropagatingModes, AppearAsEachCutoffIsPassed) {
  // WR-90: TE-10 from 6.557 GHz, TE-20 from 13.114 GHz, TE-01 from 14.754 GHz.
  struct Case {
    float frequency_ghz;
    std::vector<TeMode> modes;
  };
  const Case cases[] = {{6.5f, {}},
                        {6.6f, {kTe10}},
                        {12.4f, {kTe10}},
                        {13.2f, {kTe10, kTe20}},
                        {14.8f, {kTe10, kTe20, kTe01}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency_ghz);
    EXPECT_EQ(propagating_modes(c.frequency_ghz, 0.9f, 0.4f), c.modes);
  }
  // A square guide: TE-01 comes with TE-10, before TE-20.
  EXPECT_EQ(propagating_modes(8.0f, 1.0f, 1.0f), (std::vector<TeMode>{kTe10, kTe01}));
}

}  // namespace
}  // namespace kalven
