#include "analysis/fresnel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "math_error_recorder.h"

namespace kalven {
namespace {

// Fresnel integrals in double precision, independent of the routine under test.
// |x| <= 3.5: the Maclaurin series C + iS = x sum_k (i z)^k / (k! (2k + 1)),
//   z = (pi/2) x^2, summed until the terms vanish; its largest term is below
//   1e8 there, so the sum keeps about 1e-9.
// |x| > 3.5: the asymptotic expansion (Abramowitz and Stegun 7.3.9, 7.3.10,
//   7.3.27, 7.3.28) C = 1/2 + f sin z - g cos z, S = 1/2 - f cos z - g sin z,
//   pi x f ~ sum_m (-1)^m (4m-1)!! / (pi x^2)^(2m),
//   pi x g ~ sum_m (-1)^m (4m+1)!! / (pi x^2)^(2m+1),
//   cut at its smallest term, which is below 1e-9 for x > 3.5.
struct ReferenceIntegrals {
  double sine;
  double cosine;
};

ReferenceIntegrals series(double x) {
  const double z = std::numbers::pi / 2.0 * x * x;
  double term = x;  // z^k / k! times x
  double sine = 0.0;
  double cosine = 0.0;
  for (int k = 0; k < 200 && (k < 4 || std::abs(term) > 1e-30); ++k) {
    const double contribution = term / (2 * k + 1);
    const double sign = (k / 2) % 2 == 0 ? 1.0 : -1.0;
    if (k % 2 == 0)
      cosine += sign * contribution;
    else
      sine += sign * contribution;
    term *= z / (k + 1);
  }
  return {sine, cosine};
}

ReferenceIntegrals asymptotic(double x) {
  const double pi_x2 = std::numbers::pi * x * x;
  double f = 0.0;
  double g = 0.0;
  double f_term = 1.0;          // (4m-1)!! / (pi x^2)^(2m)
  double g_term = 1.0 / pi_x2;  // (4m+1)!! / (pi x^2)^(2m+1)
  for (int m = 0; m < 40; ++m) {
    const double sign = m % 2 == 0 ? 1.0 : -1.0;
    f += sign * f_term;
    g += sign * g_term;
    const double f_next = f_term * (4 * m + 1) * (4 * m + 3) / (pi_x2 * pi_x2);
    const double g_next = g_term * (4 * m + 3) * (4 * m + 5) / (pi_x2 * pi_x2);
    if (f_next > f_term || f_next < 1e-18) break;
    f_term = f_next;
    g_term = g_next;
  }
  f /= std::numbers::pi * x;
  g /= std::numbers::pi * x;
  const double z = pi_x2 / 2.0;
  return {0.5 - f * std::cos(z) - g * std::sin(z), 0.5 + f * std::sin(z) - g * std::cos(z)};
}

ReferenceIntegrals reference(double x) {
  if (x < 0.0) {
    const ReferenceIntegrals mirrored = reference(-x);
    return {-mirrored.sine, -mirrored.cosine};
  }
  return x <= 3.5 ? series(x) : asymptotic(x);
}

TEST(Fresnel, ZeroGivesZeros) {
  const FresnelIntegrals at_zero = fresnel(0.0f);
  EXPECT_EQ(at_zero.sine, 0.0f);
  EXPECT_EQ(at_zero.cosine, 0.0f);
}

TEST(Fresnel, MatchesTabulatedValues) {
  // Seven-decimal values; the last row is the v of the example horn's gain.
  struct Case {
    float x;
    float sine;
    float cosine;
    float tolerance;
  };
  const Case cases[] = {
      {0.5f, 0.0647324f, 0.4923442f, 1.5e-7f},    {1.0f, 0.4382591f, 0.7798934f, 1.5e-7f},
      {-1.0f, -0.4382591f, -0.7798934f, 1.5e-7f}, {1.6f, 0.6388877f, 0.3654617f, 1.5e-7f},
      {2.0f, 0.3434157f, 0.4882534f, 1.5e-7f},    {3.0f, 0.4963130f, 0.6057208f, 1.5e-7f},
      {-0.86963f, -0.31116f, -0.75467f, 5e-6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const FresnelIntegrals integrals = fresnel(c.x);
    EXPECT_NEAR(integrals.sine, c.sine, c.tolerance);
    EXPECT_NEAR(integrals.cosine, c.cosine, c.tolerance);
  }
}

TEST(Fresnel, AgreesWithDoublePrecisionReference) {
  // Single-precision rounding of the polynomials limits the agreement to about
  // 1e-6 next to the branch limit, where the small-argument terms cancel most.
  for (int i = -6 * 64; i <= 6 * 64; ++i) {
    const float x = static_cast<float>(i) / 64.0f;
    SCOPED_TRACE(x);
    const FresnelIntegrals integrals = fresnel(x);
    const ReferenceIntegrals expected = reference(x);
    const double tolerance = std::abs(x) > 1.2f && std::abs(x) < 2.0f ? 1e-6 : 4e-7;
    EXPECT_NEAR(integrals.sine, expected.sine, tolerance);
    EXPECT_NEAR(integrals.cosine, expected.cosine, tolerance);
  }
}

TEST(Fresnel, IsOdd) {
  for (const float x : {0.1f, 0.75f, 1.5957691f, 1.6f, 4.0f, 37.5f}) {
    SCOPED_TRACE(x);
    const FresnelIntegrals positive = fresnel(x);
    const FresnelIntegrals negative = fresnel(-x);
    EXPECT_EQ(negative.sine, -positive.sine);
    EXPECT_EQ(negative.cosine, -positive.cosine);
  }
}

TEST(Fresnel, HasNoStepAtTheBranchLimit) {
  // x = sqrt(8/pi) makes t = 4; its float neighbours fall on either branch.
  const float limit = 1.5957691f;
  const float below = std::nextafter(limit, 0.0f);
  const float above = std::nextafter(std::nextafter(limit, 2.0f), 2.0f);
  ASSERT_LE(below * below * 1.5707963f, 4.0f);
  ASSERT_GT(above * above * 1.5707963f, 4.0f);
  for (const float x : {below, limit, above}) {
    SCOPED_TRACE(x);
    const FresnelIntegrals integrals = fresnel(x);
    EXPECT_NEAR(integrals.sine, 0.6421188f, 1e-6f);
    EXPECT_NEAR(integrals.cosine, 0.3681930f, 1e-6f);
  }
  EXPECT_NEAR(fresnel(below).sine, fresnel(above).sine, 1e-6f);
  EXPECT_NEAR(fresnel(below).cosine, fresnel(above).cosine, 1e-6f);
}

TEST(Fresnel, TendsToOneHalfWithTheSignOfX) {
  // Both integrals stay within 1/(pi |x|) of their limit.
  for (const float x : {10.0f, 100.0f, 1000.0f, -1000.0f}) {
    SCOPED_TRACE(x);
    const FresnelIntegrals integrals = fresnel(x);
    const float limit = std::copysign(0.5f, x);
    const float envelope = 1.0f / (std::numbers::pi_v<float> * std::abs(x)) + 1e-6f;
    EXPECT_NEAR(integrals.sine, limit, envelope);
    EXPECT_NEAR(integrals.cosine, limit, envelope);
  }
}

TEST(Fresnel, ByReferenceFormPutsTheSineFirst) {
  float s = -1.0f;
  float c = -1.0f;
  FRNL2(1.0f, s, c);
  EXPECT_NEAR(s, 0.4382591f, 1.5e-7f);
  EXPECT_NEAR(c, 0.7798934f, 1.5e-7f);
}

using FresnelMathErrors = test_support::MathErrorRecorder;

TEST_F(FresnelMathErrors, NotANumberIsReportedAndGivesZeros) {
  const FresnelIntegrals integrals = fresnel(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(first_error_is(MathFunction::cos, MathErrorKind::domain));
  EXPECT_EQ(integrals.sine, 0.0f);
  EXPECT_EQ(integrals.cosine, 0.0f);
}

TEST_F(FresnelMathErrors, InfinityIsReportedAndGivesNotANumber) {
  const FresnelIntegrals integrals = fresnel(std::numeric_limits<float>::infinity());
  EXPECT_TRUE(first_error_is(MathFunction::cos, MathErrorKind::total_loss));
  EXPECT_TRUE(std::isnan(integrals.sine));
  EXPECT_TRUE(std::isnan(integrals.cosine));
}

TEST_F(FresnelMathErrors, FiniteArgumentsReportNothing) {
  for (const float x : {-250.0f, -1.0f, 0.0f, 1.5957691f, 3.0f, 250.0f}) fresnel(x);
  EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace kalven
