// Near-equal-beamwidth sizing of a pyramidal horn.
//
// The design tables give, at the phase-error targets SE and SH, the aperture
// efficiency eta (from the two losses and the cosine taper loss) and the
// ratio R = E3DB(SE) / H3DB(SH) for which B = R A makes the 3 dB beamwidths
// equal. A gain G then needs A = lambda sqrt(G / (4 pi eta R)) and
// B = lambda sqrt(G R / (4 pi eta)); the target of one plane sets its slant
// radius, l = aperture^2 / (8 lambda target), and thereby the axial length;
// the other plane's radius is fitted to the same axial length. Twelve passes
// correct the working gain by G <- G G0 / g, with g the gain that the horn
// formula gives for the sized horn; the gain is within 0.001 of the goal
// after about five passes for ordinary designs.
#include "synthesis/sizing.h"

#include "core/checked_math.h"
#include "core/constants.h"
#include "core/decibels.h"
#include "analysis/horn_gain.h"
#include "analysis/design_tables.h"
#include "analysis/flare.h"

namespace kalven {
namespace {

constexpr float kCosineTaperLossDb = 0.91f;     // taper loss of the half-cosine H-plane amplitude, 10 log10(pi^2/8)
constexpr float kFourPi = 12.566371f;           // aperture gain = 4 pi eta A B / lambda^2
constexpr int32_t kCorrectionPasses = 12;       // always all run: no convergence test

}  // namespace

AperturePrediction predict_aperture(float se, float sh) {
  const SizingEntries e = e_plane_sizing_entries(se);
  const SizingEntries h = h_plane_sizing_entries(sh);
  const float total_loss_db = (e.loss_db + h.loss_db) + kCosineTaperLossDb;
  const float beam_point_ratio = e.beam_point_3db / h.beam_point_3db;
  const float efficiency = db_to_power_ratio(-total_loss_db);
  return {total_loss_db, efficiency, beam_point_ratio};
}

SizingPlan plan_sizing(const DesignGoal& goal) {
  const AperturePrediction prediction = predict_aperture(goal.se, goal.sh);
  const float x1 = 1.0f / checked_sqrt(kFourPi * prediction.efficiency * prediction.beam_point_ratio);
  const float x2 = checked_sqrt(prediction.beam_point_ratio / (kFourPi * prediction.efficiency));
  const float q2 = squared(x2) / (kPhaseErrorDenominator * goal.se);
  const float q1 = squared(x1) / (kPhaseErrorDenominator * goal.sh);
  return {x1, x2, q1, q2, wavelength_inches(goal.frequency_ghz)};
}

SizingPass sizing_pass(const DesignGoal& goal, const SizingPlan& plan, int32_t length_fixer, const HornDesign& entry,
                       float working_gain) {
  const float root_gain = checked_sqrt(working_gain);
  const float width = root_gain * plan.width_coefficient * plan.wavelength;
  const float height = root_gain * plan.height_coefficient * plan.wavelength;

  float axial_length = entry.axial_length;
  float h_radius = entry.horn.h_radius;
  float e_radius = entry.horn.e_radius;
  if (length_fixer == kFixEPlane) {
    h_radius = plan.h_radius_coefficient * working_gain * plan.wavelength;
    axial_length = flare_axial_length(h_radius, width, goal.guide_width);
    e_radius = fitted_slant_radius(axial_length, height, goal.guide_height);
  } else if (length_fixer == kFixHPlane) {
    e_radius = plan.e_radius_coefficient * working_gain * plan.wavelength;
    axial_length = flare_axial_length(e_radius, height, goal.guide_height);
    h_radius = fitted_slant_radius(axial_length, width, goal.guide_width);
  }

  const Horn horn{width, height, e_radius, h_radius};
  return {axial_length, horn, horn_gain(goal.frequency_ghz, horn)};
}

float corrected_working_gain(float working_gain, const DesignGoal& goal, const SizingPass& pass) {
  return working_gain * goal.gain_ratio / pass.gain_ratio;
}

HornDesign size_horn(const DesignGoal& goal, int32_t length_fixer, const HornDesign& entry) {
  const SizingPlan plan = plan_sizing(goal);
  float working_gain = goal.gain_ratio;
  SizingPass pass{};
  for (int32_t n = 0; n < kCorrectionPasses; ++n) {
    pass = sizing_pass(goal, plan, length_fixer, entry, working_gain);
    working_gain = corrected_working_gain(working_gain, goal, pass);
  }
  return {pass.axial_length, pass.horn, sidewall_length(pass.horn.h_radius, pass.horn.width, goal.guide_width),
          sidewall_length(pass.horn.e_radius, pass.horn.height, goal.guide_height), pass.gain_ratio};
}

HornDesign design_horn(const DesignGoal& goal, LengthFixer fixer) {
  return throwing_math_errors("design_horn",
                              [&] { return size_horn(goal, static_cast<int32_t>(fixer), HornDesign{}); });
}

void SSHRN(const float& G0, const float& a, const float& b, const float& F, const float& SE, const float& SH, float& L,
           float& A, float& B, float& lH, float& lE, float& h_sidewall, float& e_sidewall, float& gain,
           const int32_t& length_fixer) {
  const HornDesign entry{L, {A, B, lE, lH}, h_sidewall, e_sidewall, gain};
  const HornDesign design = size_horn({G0, a, b, F, SE, SH}, length_fixer, entry);
  L = design.axial_length;
  A = design.horn.width;
  B = design.horn.height;
  lH = design.horn.h_radius;
  lE = design.horn.e_radius;
  h_sidewall = design.h_sidewall;
  e_sidewall = design.e_sidewall;
  gain = design.gain_ratio;
}

}  // namespace kalven
