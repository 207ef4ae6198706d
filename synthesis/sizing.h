// Near-equal-beamwidth sizing of a pyramidal horn.
#pragma once

#include <cstdint>

#include "analysis/horn.h"
#include "core/checked_math.h"

namespace kalven {

// What the user asks for; lengths in inches, frequency in GHz.
struct DesignGoal {
  float gain_ratio;    // G0, power ratio
  float guide_width;   // waveguide width a
  float guide_height;  // waveguide height b
  float frequency_ghz;
  float se;  // E-plane phase-error target, wavelengths
  float sh;  // H-plane phase-error target, wavelengths
};

// Length-fixer choices. The chosen plane's slant radius is the one fitted:
// the other plane's phase-error target sets its own radius and thereby the
// axial length, and the chosen plane's radius is made to span that length.
inline constexpr int32_t kFixEPlane = 1;  // lH from SH sets the axial length; lE is fitted to it
inline constexpr int32_t kFixHPlane = 2;  // lE from SE sets the axial length; lH is fitted to it

enum class LengthFixer : int32_t { e_plane = kFixEPlane, h_plane = kFixHPlane };

// The sized horn; lengths in inches.
struct HornDesign {
  float axial_length;      // L, throat to aperture
  Horn horn;               // A, B, lE, lH
  float h_sidewall;        // H-plane sidewall center length, (A - a) lH / A
  float e_sidewall;        // E-plane sidewall center length, (B - b) lE / B
  float gain_ratio;        // actual gain of this horn, power ratio
};

// Sizes a horn. With a length-fixer choice other than 1 or 2 the axial
// length and both radii are taken unchanged from `entry`.
HornDesign size_horn(const DesignGoal& goal, int32_t length_fixer, const HornDesign& entry);

// Sizes a horn for a library caller: the first math error (a goal the
// phase-error targets cannot reach, for one) is thrown as a MathDomainError
// naming design_horn. The numbers are those of size_horn, bit for bit.
HornDesign design_horn(const DesignGoal& goal, LengthFixer fixer);

// The steps of size_horn, for callers that follow the gain correction pass by pass.

// What the design tables predict for the phase-error targets SE and SH.
struct AperturePrediction {
  float total_loss_db;     // ELOSS(SE) + HLOSS(SH) + cosine taper loss, dB
  float efficiency;        // aperture efficiency, power ratio
  float beam_point_ratio;  // E3DB(SE) / H3DB(SH): B / A for equal 3 dB beamwidths
};

AperturePrediction predict_aperture(float se, float sh);

// Per-design coefficients: a horn sized for the working gain G has
// A = sqrt(G) X1 lambda, B = sqrt(G) X2 lambda, lH = Q1 G lambda, lE = Q2 G lambda.
struct SizingPlan {
  float width_coefficient;     // X1
  float height_coefficient;    // X2
  float h_radius_coefficient;  // Q1
  float e_radius_coefficient;  // Q2
  float wavelength;            // lambda, inches
};

SizingPlan plan_sizing(const DesignGoal& goal);

// One gain-correction pass: the horn sized for the working gain and its actual gain.
struct SizingPass {
  float axial_length;  // L, inches
  Horn horn;           // A, B, lE, lH, inches
  float gain_ratio;    // actual gain of this horn, power ratio
};

SizingPass sizing_pass(const DesignGoal& goal, const SizingPlan& plan, int32_t length_fixer, const HornDesign& entry,
                       float working_gain);

// Working gain for the next pass: G G0 / g.
float corrected_working_gain(float working_gain, const DesignGoal& goal, const SizingPass& pass);

// By-reference form: (G0, a, b, F, SE, SH) in; (L, A, B, lH, lE, H sidewall,
// E sidewall, gain) out; length-fixer choice in. lH and lE are also read.
void SSHRN(const float& G0, const float& a, const float& b, const float& F, const float& SE, const float& SH,
           float& L, float& A, float& B, float& lH, float& lE, float& h_sidewall, float& e_sidewall, float& gain,
           const int32_t& length_fixer);

}  // namespace kalven
