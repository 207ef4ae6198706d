#include "analysis/beamwidth.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math_error_recorder.h"

namespace kalven {
namespace {

// Example horn: s = 0.26, t = 0.40 at 10 GHz; s = 0.208, t = 0.32 at 8 GHz.
constexpr Horn kExampleHorn{5.5f, 4.4f, 7.885970f, 8.009188f};

struct Case {
  float frequency_ghz;
  Horn horn;
  Beamwidths expected;  // degrees, two decimals
};

void expect_beamwidths(const Beamwidths& actual, const Beamwidths& expected) {
  EXPECT_NEAR(actual.e_3db, expected.e_3db, 0.005f);
  EXPECT_NEAR(actual.h_3db, expected.h_3db, 0.005f);
  EXPECT_NEAR(actual.e_10db, expected.e_10db, 0.005f);
  EXPECT_NEAR(actual.h_10db, expected.h_10db, 0.005f);
}

TEST(Beamwidths, MatchReferenceHorns) {
  const Case cases[] = {
      {8.0f, kExampleHorn, {17.77f, 20.16f, 30.22f, 39.32f}},
      {10.0f, kExampleHorn, {14.58f, 17.16f, 46.75f, 37.02f}},
      {12.0f, kExampleHorn, {12.62f, 15.64f, 41.10f, 35.33f}},
      // Almost no phase error: both planes read the first three entries.
      {10.0f, {2.0f, 1.6f, 100.0f, 100.0f}, {38.14f, 41.08f, 63.72f, 70.83f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frequency_ghz << " GHz, A " << c.horn.width << ", B " << c.horn.height);
    expect_beamwidths(horn_beamwidths(c.frequency_ghz, c.horn), c.expected);
  }
}

TEST(Beamwidths, ByReferenceFormTakesTheHPlaneRadiusFirst) {
  Beamwidths out{};
  HRNBW(10.0f, 5.5f, 4.4f, 8.009188f, 7.885970f, out.e_3db, out.h_3db, out.e_10db, out.h_10db);
  expect_beamwidths(out, {14.58f, 17.16f, 46.75f, 37.02f});
}

TEST(Beamwidths, ETenDecibelWidthJumpsWhereItsTableDoes) {
  // Between 8 GHz (s = 0.208) and 9 GHz (s = 0.234) the first 10 dB crossing
  // of the E-plane pattern moves outward; the 3 dB widths change smoothly.
  const Beamwidths at8 = horn_beamwidths(8.0f, kExampleHorn);
  const Beamwidths at9 = horn_beamwidths(9.0f, kExampleHorn);
  EXPECT_NEAR(at8.e_10db, 30.22f, 0.005f);
  EXPECT_NEAR(at9.e_10db, 46.24f, 0.005f);
  EXPECT_LT(at8.e_3db - at9.e_3db, 2.0f);
  EXPECT_LT(at8.h_3db - at9.h_3db, 2.0f);
  EXPECT_LT(at8.h_10db - at9.h_10db, 2.0f);
}

TEST(Beamwidths, FollowTheExtrapolatedTablesPastTheirEnd) {
  // t = 1.17 at 10 GHz lies past the last H entry; the widths stay finite and
  // wider than for the example horn's t = 0.40.
  const Horn strongly_flared{7.0f, 4.4f, 7.885970f, 4.44f};
  const Beamwidths widths = horn_beamwidths(10.0f, strongly_flared);
  EXPECT_TRUE(std::isfinite(widths.h_3db));
  EXPECT_GT(widths.h_3db, 17.16f);
  EXPECT_TRUE(std::isfinite(widths.h_10db));
}

using BeamwidthMathErrors = test_support::MathErrorRecorder;

TEST_F(BeamwidthMathErrors, SineAboveOneIsASquareRootDomainErrorInItsColumnOnly) {
  // B = 0.4 in is 0.34 wavelengths at 10 GHz: the E-plane 3 dB sine is about 1.3.
  const Beamwidths widths = horn_beamwidths(10.0f, {5.5f, 0.4f, 100.0f, 100.0f});
  EXPECT_TRUE(first_error_is(MathFunction::sqrt, MathErrorKind::domain));
  EXPECT_TRUE(std::isnan(widths.e_3db));
  EXPECT_TRUE(std::isnan(widths.e_10db));
  EXPECT_TRUE(std::isfinite(widths.h_3db));
  EXPECT_TRUE(std::isfinite(widths.h_10db));
}

TEST_F(BeamwidthMathErrors, ATenDecibelSineAboveOneFailsWithoutTheThreeDecibelOne) {
  // B = 0.7 in is 0.59 wavelengths at 10 GHz: the E-plane 10 dB sine is about
  // 1.25, the 3 dB sine about 0.75.
  const Beamwidths widths = horn_beamwidths(10.0f, {5.5f, 0.7f, 100.0f, 100.0f});
  EXPECT_TRUE(first_error_is(MathFunction::sqrt, MathErrorKind::domain));
  EXPECT_TRUE(std::isfinite(widths.e_3db));
  EXPECT_TRUE(std::isnan(widths.e_10db));
}

TEST_F(BeamwidthMathErrors, NegativeFrequencyStaysInsideTheTables) {
  // Negative phase errors hold both windows at the first three entries.
  const Beamwidths widths = horn_beamwidths(-10.0f, kExampleHorn);
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(std::isfinite(widths.e_3db));
  EXPECT_TRUE(std::isfinite(widths.h_10db));
}

}  // namespace
}  // namespace kalven
