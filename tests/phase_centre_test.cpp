#include "analysis/phase_centre.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math_error_recorder.h"

namespace kalven {
namespace {

// Example horn: E-plane phase error 0.26 and H-plane phase error 0.4 wavelengths at 10 GHz.
constexpr Horn kExampleHorn{5.5f, 4.4f, 7.885970f, 8.009188f};

TEST(PhaseCentres, ExampleHornMovesBackAsTheFrequencyRises) {
  struct Case {
    float frequency_ghz;
    float e_plane;  // inches behind the aperture, three decimals
    float h_plane;
  };
  const Case cases[] = {{8.0f, 2.447f, 2.673f}, {10.0f, 3.868f, 4.071f}, {12.0f, 5.649f, 5.647f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency_ghz);
    const PhaseCentres centres = horn_phase_centres(c.frequency_ghz, kExampleHorn);
    EXPECT_NEAR(centres.e_plane, c.e_plane, 0.0006f);
    EXPECT_NEAR(centres.h_plane, c.h_plane, 0.0006f);
  }
}

TEST(PhaseCentres, AgreeWithAHighPrecisionEvaluation) {
  // The same formulas with 40-digit Fresnel integrals and trigonometry
  // (mpmath fresnels/fresnelc at mp.dps = 40): PE 3.868080557, PH 4.07051985.
  const PhaseCentres centres = horn_phase_centres(10.0f, kExampleHorn);
  EXPECT_NEAR(centres.e_plane, 3.868080557f, 2e-5f);
  EXPECT_NEAR(centres.h_plane, 4.07051985f, 2e-5f);
}

TEST(PhaseCentres, LongHornHasThemNearTheAperture) {
  // Radii of 1000 in make v positive. Both results are lR (1 -/+ a ratio that
  // is 1 within 3e-5), so each float unit of the ratio moves them by 6e-5 in.
  // The E plane keeps two digits (40-digit value 0.02950); the H plane, which
  // adds two Fresnel differences, only its magnitude (40-digit value 0.03471).
  const PhaseCentres centres = horn_phase_centres(10.0f, {5.5f, 4.4f, 1000.0f, 1000.0f});
  EXPECT_NEAR(centres.e_plane, 0.030f, 0.001f);
  EXPECT_NEAR(centres.h_plane, 0.025f, 0.015f);
}

TEST(PhaseCentres, ByReferenceFormTakesTheEPlaneRadiusFirst) {
  float pe = 0.0f;
  float ph = 0.0f;
  HRNPC(10.0f, 5.5f, 4.4f, 7.885970f, 8.009188f, pe, ph);
  EXPECT_NEAR(pe, 3.868f, 0.0006f);
  EXPECT_NEAR(ph, 4.071f, 0.0006f);
}

using PhaseCentreMathErrors = test_support::MathErrorRecorder;

TEST_F(PhaseCentreMathErrors, NegativeFrequencyIsASquareRootDomainError) {
  horn_phase_centres(-8.0f, kExampleHorn);
  EXPECT_TRUE(first_error_is(MathFunction::sqrt, MathErrorKind::domain));
}

TEST_F(PhaseCentreMathErrors, ZeroFrequencyMeetsTheCosineOfInfinity) {
  horn_phase_centres(0.0f, kExampleHorn);
  EXPECT_TRUE(first_error_is(MathFunction::cos, MathErrorKind::total_loss));
}

}  // namespace
}  // namespace kalven
