#include "analysis/horn_gain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math_error_recorder.h"

namespace kalven {
namespace {

// Example horn: E-plane phase error 0.26 and H-plane phase error 0.4 wavelengths at 10 GHz.
constexpr Horn kExampleHorn{5.5f, 4.4f, 7.885970f, 8.009188f};

TEST(HornGain, ExampleHornAtTenGigahertz) {
  const float gain = horn_gain(10.0f, kExampleHorn);
  EXPECT_NEAR(gain, 106.88f, 0.005f);
  EXPECT_NEAR(10.0f * std::log10(gain), 20.29f, 0.005f);
}

TEST(HornGain, ByReferenceFormTakesTheEPlaneRadiusFirst) {
  const Horn unequal_radii{.width = 5.5f, .height = 4.4f, .e_radius = 20.0f, .h_radius = 8.0f};
  const float gain = horn_gain(10.0f, unequal_radii);
  EXPECT_EQ(HORN(10.0f, 5.5f, 4.4f, 20.0f, 8.0f), gain);
  // The radii are not interchangeable.
  EXPECT_GT(std::abs(HORN(10.0f, 5.5f, 4.4f, 8.0f, 20.0f) - gain), 1.0f);
}

TEST(HornGain, LongHornTendsToTheUniformPhaseLimit) {
  // Without phase error a TE-10 aperture has the gain (32/pi) A B / lambda^2,
  // computed here in double precision.
  const double lambda = 11.80285 / 10.0;
  const double limit = 32.0 / std::numbers::pi * 5.5 * 4.4 / (lambda * lambda);
  ASSERT_NEAR(limit, 176.946, 0.0005);

  // Float rounding leaves 176.94652 against the 40-digit 176.94633 (mpmath).
  const float very_long = horn_gain(10.0f, {5.5f, 4.4f, 10000.0f, 10000.0f});
  EXPECT_NEAR(very_long, 176.946f, 0.001f);
  EXPECT_NEAR(very_long, limit, 1e-5 * limit);
  EXPECT_NEAR(horn_gain(10.0f, {5.5f, 4.4f, 100.0f, 100.0f}), 176.38f, 0.005f);
}

TEST(HornGain, GrowsTowardsTheLimitAsTheHornLengthens) {
  float previous = 0.0f;
  for (const float radius : {10.0f, 20.0f, 50.0f, 100.0f, 1000.0f}) {
    SCOPED_TRACE(radius);
    const float gain = horn_gain(10.0f, {5.5f, 4.4f, radius, radius});
    EXPECT_GT(gain, previous);
    EXPECT_LT(gain, 176.947f);
    previous = gain;
  }
}

using HornGainMathErrors = test_support::MathErrorRecorder;

TEST_F(HornGainMathErrors, NegativeFrequencyIsASquareRootDomainError) {
  // Every Fresnel argument is NaN; where the run goes on, the gain is 0.
  const float gain = horn_gain(-10.0f, kExampleHorn);
  EXPECT_TRUE(first_error_is(MathFunction::sqrt, MathErrorKind::domain));
  EXPECT_EQ(gain, 0.0f);
}

TEST_F(HornGainMathErrors, ZeroFrequencyMeetsTheCosineOfInfinity) {
  horn_gain(0.0f, kExampleHorn);
  EXPECT_TRUE(first_error_is(MathFunction::cos, MathErrorKind::total_loss));
}

TEST_F(HornGainMathErrors, ZeroHPlaneRadiusMeetsTheCosineOfInfinity) {
  horn_gain(10.0f, {5.5f, 4.4f, 7.885970f, 0.0f});
  EXPECT_TRUE(first_error_is(MathFunction::cos, MathErrorKind::total_loss));
}

TEST_F(HornGainMathErrors, OrdinaryHornsReportNothing) {
  for (const float frequency : {1.0f, 8.0f, 12.0f, 40.0f}) horn_gain(frequency, kExampleHorn);
  EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace kalven
