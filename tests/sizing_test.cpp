/*
 * Checks horn sizing from the loss prediction up to the by-reference entry point, mostly on one 20
 * dB design. A goal becomes a plan of coefficients; each pass turns a working gain into an
 * aperture, radii and a resulting gain, from which the next working gain is corrected. Replaying
 * those passes exposes the intermediate values that size_horn does not return, so its result can
 * be compared with the last pass. The fixture near the end records math errors, to pin down the
 * goals for which the flare geometry has no real solution.
 */
#include "synthesis/sizing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/horn_gain.h"
#include "math_error_recorder.h"

namespace kalven {
namespace {

// Power ratio, hence the division by 10: 20 dB gives 100, and 10.29 dB gives about 10.69.
float decibels_to_ratio(float db) { return std::pow(10.0f, db / 10.0f); }

// Worked design: 0.9 in x 0.4 in waveguide, 12 GHz, 20 dB, SE 0.26, SH 0.4.
constexpr DesignGoal kWorkedGoal{100.0f, 0.9f, 0.4f, 12.0f, 0.26f, 0.4f};

// Replays the gain correction of size_horn pass by pass.
std::vector<SizingPass> replay_passes(const DesignGoal& goal, int32_t length_fixer, const HornDesign& entry = {}) {
  // The plan depends on the goal alone, so one plan serves all passes; only the working gain
  // changes between them.
  const SizingPlan plan = plan_sizing(goal);
  std::vector<SizingPass> passes;
  float working_gain = goal.gain_ratio;
  for (int32_t n = 0; n < 12; ++n) {
    passes.push_back(sizing_pass(goal, plan, length_fixer, entry, working_gain));
    // The correction needs the pass just stored, so it follows the push_back. The value computed
    // after the twelfth pass is not used.
    working_gain = corrected_working_gain(working_gain, goal, passes.back());
  }
  return passes;
}

TEST(Sizing, PredictionAndPlanOfTheWorkedDesign) {
  const AperturePrediction prediction = predict_aperture(kWorkedGoal.se, kWorkedGoal.sh);
  EXPECT_NEAR(prediction.total_loss_db, 3.1f, 5e-7f);
  EXPECT_NEAR(prediction.beam_point_ratio, 0.6804355f, 1e-7f);
  // The efficiency is the loss as a ratio: 10^(-3.1 / 10) = 0.48978.
  EXPECT_NEAR(prediction.efficiency, 0.4897788f, 1e-7f);

  const SizingPlan plan = plan_sizing(kWorkedGoal);
  // An aperture side is its coefficient times the wavelength times the root of the working gain:
  // 0.4886541 x 0.98357 x 10 = 4.806 in, the first-pass width checked below. The two coefficients
  // stand in the beam-point ratio, 0.3324976 / 0.4886541 = 0.68044.
  EXPECT_NEAR(plan.width_coefficient, 0.4886541f, 1e-7f);
  EXPECT_NEAR(plan.height_coefficient, 0.3324976f, 1e-7f);
  EXPECT_NEAR(plan.wavelength, 0.9835708f, 1e-7f);
}

struct WorkedCase {
  int32_t length_fixer;
  float first_pass_gain;
  HornDesign expected;  // inches to three decimals, gain to two
};

// The inner braces hold width, height, E radius, H radius, in that order; the two values after
// them are the H and E sidewalls. The first-pass gains lie on either side of 100 because the
// fitted plane misses its target phase error: in the first row SE comes out near 0.21 instead of
// 0.26, which loses less gain, and in the second SH near 0.5 instead of 0.4, which loses more.
const WorkedCase kWorkedCases[] = {
    {kFixEPlane, 109.60f, {5.069f, {4.595f, 3.127f, 6.019f, 6.709f}, 5.395f, 5.249f, 100.00f}},
    {kFixHPlane, 86.99f, {5.139f, {5.174f, 3.521f, 6.059f, 6.738f}, 5.566f, 5.371f, 100.00f}},
};

TEST(Sizing, WorkedDesignForBothLengthFixers) {
  for (const WorkedCase& c : kWorkedCases) {
    SCOPED_TRACE(testing::Message() << "length fixer " << c.length_fixer);
    const HornDesign design = size_horn(kWorkedGoal, c.length_fixer, {});
    EXPECT_NEAR(design.axial_length, c.expected.axial_length, 0.0005f);
    EXPECT_NEAR(design.horn.width, c.expected.horn.width, 0.0005f);
    EXPECT_NEAR(design.horn.height, c.expected.horn.height, 0.0005f);
    EXPECT_NEAR(design.horn.e_radius, c.expected.horn.e_radius, 0.0005f);
    EXPECT_NEAR(design.horn.h_radius, c.expected.horn.h_radius, 0.0005f);
    EXPECT_NEAR(design.h_sidewall, c.expected.h_sidewall, 0.0005f);
    EXPECT_NEAR(design.e_sidewall, c.expected.e_sidewall, 0.0005f);
    EXPECT_NEAR(design.gain_ratio, c.expected.gain_ratio, 0.005f);
  }
}

TEST(Sizing, GainSettlesByTheFifthPassAndAllTwelveRun) {
  for (const WorkedCase& c : kWorkedCases) {
    SCOPED_TRACE(testing::Message() << "length fixer " << c.length_fixer);
    const std::vector<SizingPass> passes = replay_passes(kWorkedGoal, c.length_fixer);
    // The first aperture is the same for both fixers, since it follows from the goal gain before
    // any correction. The correction then shrinks the width to 4.595 in for one and widens it to
    // 5.174 in for the other.
    EXPECT_NEAR(passes[0].horn.width, 4.806f, 0.0005f);
    EXPECT_NEAR(passes[0].horn.height, 3.270f, 0.0005f);
    EXPECT_NEAR(passes[0].gain_ratio, c.first_pass_gain, 0.005f);
    for (size_t n = 4; n < passes.size(); ++n) {
      SCOPED_TRACE(testing::Message() << "pass " << n + 1);
      EXPECT_NEAR(passes[n].gain_ratio, kWorkedGoal.gain_ratio, 0.001f);
    }
    const HornDesign design = size_horn(kWorkedGoal, c.length_fixer, {});
    // Exact equality holds because size_horn and the replay do the same float operations the same
    // number of times; a different pass count could change the last bits.
    EXPECT_EQ(design.horn.width, passes.back().horn.width);
    EXPECT_EQ(design.gain_ratio, passes.back().gain_ratio);
  }
}

TEST(Sizing, SizedHornMeetsItsOwnEquations) {
  // The fixed plane has its target phase error, the fitted plane spans the
  // same axial length, B / A is the beam-point ratio, and the sidewalls are
  // the flare fractions of the radii.
  const float lambda = 11.80285f / kWorkedGoal.frequency_ghz;
  const float ratio = predict_aperture(kWorkedGoal.se, kWorkedGoal.sh).beam_point_ratio;
  // The root is the distance along the axis from the flare's apex to the aperture, and the
  // fraction removes the part inside the guide. For the second worked case: sqrt(6.738^2 -
  // 2.587^2) = 6.222, times 4.274 / 5.174, gives 5.139 in.
  const auto h_flare_length = [](const HornDesign& d, float guide) {
    const Horn& h = d.horn;
    return std::sqrt(h.h_radius * h.h_radius - h.width * h.width / 4.0f) * (h.width - guide) / h.width;
  };
  const auto e_flare_length = [](const HornDesign& d, float guide) {
    const Horn& h = d.horn;
    return std::sqrt(h.e_radius * h.e_radius - h.height * h.height / 4.0f) * (h.height - guide) / h.height;
  };

  const HornDesign e_fixed = size_horn(kWorkedGoal, kFixEPlane, {});
  const Horn& h1 = e_fixed.horn;
  // With kFixEPlane the H radius holds its target SH, and the E radius is the one fitted to the
  // axial length; kFixHPlane swaps the roles.
  EXPECT_NEAR(h1.width * h1.width / (8.0f * lambda * h1.h_radius), kWorkedGoal.sh, 1e-5f);
  EXPECT_NEAR(e_flare_length(e_fixed, kWorkedGoal.guide_height), e_fixed.axial_length, 1e-4f);
  EXPECT_NEAR(h1.height / h1.width, ratio, 1e-6f);
  EXPECT_NEAR(e_fixed.h_sidewall, (h1.width - kWorkedGoal.guide_width) * h1.h_radius / h1.width, 1e-5f);
  EXPECT_NEAR(e_fixed.e_sidewall, (h1.height - kWorkedGoal.guide_height) * h1.e_radius / h1.height, 1e-5f);

  const HornDesign h_fixed = size_horn(kWorkedGoal, kFixHPlane, {});
  const Horn& h2 = h_fixed.horn;
  EXPECT_NEAR(h2.height * h2.height / (8.0f * lambda * h2.e_radius), kWorkedGoal.se, 1e-5f);
  EXPECT_NEAR(h_flare_length(h_fixed, kWorkedGoal.guide_width), h_fixed.axial_length, 1e-4f);
  EXPECT_NEAR(h2.height / h2.width, ratio, 1e-6f);
}

TEST(Sizing, LargeWaveguideAlternatesAndEndsOnTheLongHorn) {
  // The aperture barely exceeds a 2.84 in x 1.34 in guide at 20 GHz: odd passes
  // from the third on give a negative axial length, even ones an 18 to 24 in horn.
  const DesignGoal goal{100.0f, 2.84f, 1.34f, 20.0f, 0.26f, 0.4f};
  const std::vector<SizingPass> passes = replay_passes(goal, kFixEPlane);
  for (size_t n = 2; n < passes.size(); ++n) {
    SCOPED_TRACE(testing::Message() << "pass " << n + 1);
    // The index counts from zero, so an even n is an odd pass. The twelfth pass has n = 11 and
    // lands on the long horn; an odd number of passes would end on a negative length.
    if (n % 2 == 0) {
      EXPECT_LT(passes[n].axial_length, 0.0f);
    } else {
      EXPECT_GT(passes[n].axial_length, 18.0f);
      EXPECT_LT(passes[n].axial_length, 24.0f);
    }
  }
  const HornDesign design = size_horn(goal, kFixEPlane, {});
  // The passes never settle here, so the expected gain is about 755 although the goal is 100.
  EXPECT_NEAR(design.horn.width, 7.651f, 0.0005f);
  EXPECT_NEAR(design.horn.height, 5.206f, 0.0005f);
  EXPECT_NEAR(design.axial_length, 19.34f, 0.005f);
  EXPECT_NEAR(design.gain_ratio, 755.0f, 0.5f);
}

TEST(Sizing, TargetsPastTheTablesAreExtrapolated) {
  // SE 0.5 and SH 1.2 use the last windows of their tables; a 30 dB goal keeps
  // both radii longer than half their apertures.
  const DesignGoal goal{1000.0f, 0.9f, 0.4f, 12.0f, 0.5f, 1.2f};
  for (const int32_t fixer : {kFixEPlane, kFixHPlane}) {
    SCOPED_TRACE(fixer);
    EXPECT_NEAR(size_horn(goal, fixer, {}).gain_ratio, 1000.0f, 0.01f);
  }
}

TEST(Sizing, OtherLengthFixerKeepsTheEntryFlare) {
  // Only A and B are sized; HORN sees the entry radii, the sidewalls come from them.
  const HornDesign entry{3.25f, {0.0f, 0.0f, 7.885970f, 8.009188f}, 0.0f, 0.0f, 0.0f};
  for (const int32_t fixer : {0, 3, -1}) {
    SCOPED_TRACE(fixer);
    const HornDesign design = size_horn(kWorkedGoal, fixer, entry);
    EXPECT_EQ(design.axial_length, entry.axial_length);
    EXPECT_EQ(design.horn.e_radius, entry.horn.e_radius);
    EXPECT_EQ(design.horn.h_radius, entry.horn.h_radius);
    EXPECT_EQ(design.gain_ratio, horn_gain(kWorkedGoal.frequency_ghz, design.horn));
    // The gain correction still works with the radii held, because it resizes the aperture alone.
    EXPECT_NEAR(design.gain_ratio, kWorkedGoal.gain_ratio, 0.01f);
    const Horn& h = design.horn;
    EXPECT_EQ(design.h_sidewall, (h.width - kWorkedGoal.guide_width) * h.h_radius / h.width);
    EXPECT_EQ(design.e_sidewall, (h.height - kWorkedGoal.guide_height) * h.e_radius / h.height);
  }
}

TEST(Sizing, ByReferenceFormFillsEachPosition) {
  const float g0 = 100.0f, a = 0.9f, b = 0.4f, f = 12.0f, se = 0.26f, sh = 0.4f;
  float l = 0.0f, width = 0.0f, height = 0.0f, lh = 0.0f, le = 0.0f, h_side = 0.0f, e_side = 0.0f, gain = 0.0f;
  // The H radius comes before the E radius in this argument list, while Horn and HORN take the E
  // radius first. Both are floats, so a swap would compile.
  SSHRN(g0, a, b, f, se, sh, l, width, height, lh, le, h_side, e_side, gain, kFixEPlane);
  const HornDesign expected = size_horn(kWorkedGoal, kFixEPlane, {});
  EXPECT_EQ(l, expected.axial_length);
  EXPECT_EQ(width, expected.horn.width);
  EXPECT_EQ(height, expected.horn.height);
  EXPECT_EQ(lh, expected.horn.h_radius);
  EXPECT_EQ(le, expected.horn.e_radius);
  EXPECT_EQ(h_side, expected.h_sidewall);
  EXPECT_EQ(e_side, expected.e_sidewall);
  EXPECT_EQ(gain, expected.gain_ratio);

  // With another length fixer, positions 7, 10 and 11 are read and kept.
  l = 3.25f;
  lh = 8.009188f;
  le = 7.885970f;
  SSHRN(g0, a, b, f, se, sh, l, width, height, lh, le, h_side, e_side, gain, 0);
  EXPECT_EQ(l, 3.25f);
  EXPECT_EQ(lh, 8.009188f);
  EXPECT_EQ(le, 7.885970f);
  EXPECT_EQ(gain, HORN(f, width, height, le, lh));
}

class SizingMathErrors : public test_support::MathErrorRecorder {
 protected:
  static DesignGoal goal_of(float gain_db) {
    DesignGoal goal = kWorkedGoal;
    goal.gain_ratio = decibels_to_ratio(gain_db);
    return goal;
  }
};

TEST_F(SizingMathErrors, GoalsBelowTheThresholdNeedTheRootOfANegativeNumber) {
  // With SE 0.26 and SH 0.4 the first pass needs lH >= A/2 (fixer 1: goals
  // from about 10.3 dB) or lE >= B/2 (fixer 2: from about 9.9 dB).
  struct Case {
    int32_t length_fixer;
    float gain_db;
  };
  for (const Case c : {Case{kFixEPlane, 10.29f}, Case{kFixHPlane, 9.89f}, Case{kFixEPlane, 5.0f}}) {
    SCOPED_TRACE(testing::Message() << "length fixer " << c.length_fixer << ", " << c.gain_db << " dB");
    // Without this, an error left by the previous case could satisfy the check on the first error.
    forget_errors();
    const DesignGoal goal = goal_of(c.gain_db);
    const std::vector<SizingPass> first = replay_passes(goal, c.length_fixer);
    EXPECT_TRUE(first_error_is(MathFunction::sqrt, MathErrorKind::domain));
    EXPECT_TRUE(std::isnan(first[0].axial_length));
  }
}

TEST_F(SizingMathErrors, WhereTheRunGoesOnEveryResultIsNotANumber) {
  // The first pass still has a finite width, but its gain is not a number. That gain feeds the
  // next working gain, so from the second pass on the aperture is lost as well.
  const HornDesign design = size_horn(goal_of(5.0f), kFixEPlane, {});
  EXPECT_TRUE(first_error_is(MathFunction::sqrt, MathErrorKind::domain));
  for (const float value : {design.axial_length, design.horn.width, design.horn.height, design.horn.e_radius,
                            design.horn.h_radius, design.h_sidewall, design.e_sidewall, design.gain_ratio}) {
    EXPECT_TRUE(std::isnan(value));
  }
}

TEST_F(SizingMathErrors, GoalsAboveTheThresholdReportNothing) {
  // Each call runs all the passes, so the corrected working gains must also keep the roots real,
  // not just the goal itself.
  size_horn(goal_of(10.32f), kFixEPlane, {});
  size_horn(goal_of(10.1f), kFixHPlane, {});
  size_horn(kWorkedGoal, kFixEPlane, {});
  size_horn(kWorkedGoal, kFixHPlane, {});
  EXPECT_TRUE(errors().empty());
}

TEST_F(SizingMathErrors, OtherLengthFixerBeforeAnyDesignMeetsTheCosineOfInfinity) {
  // Zero entry radii: HORN's H-plane arguments are infinite.
  size_horn(kWorkedGoal, 0, {});
  EXPECT_TRUE(first_error_is(MathFunction::cos, MathErrorKind::total_loss));
}

}  // namespace
}  // namespace kalven
