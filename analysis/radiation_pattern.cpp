// Far-field E- and H-plane cuts of a pyramidal horn fed in the TE-10 mode.
//
// Each principal-plane cut is the pattern of the aperture field along that
// plane, the field the gain routine integrates (Balanis, Antenna Theory, 3rd
// ed., 2005, sections 13.2-13.4: the E- and H-plane sectoral horns' far
// fields and the pyramidal horn's principal planes). With lambda the
// wavelength, k = 2 pi / lambda, S and C the Fresnel integrals and
//   I(p, q) = integral from p to q of exp(-j pi u^2 / 2) du
//           = [C(q) - C(p)] - j [S(q) - S(p)],
// completing the square in the aperture integrals gives, up to factors that
// do not depend on the angle theta:
//   E plane, uniform amplitude across the height B, phase exp(-j k y^2 / (2 lE)):
//     F(theta) = I(r (-B/2 - lE sin theta), r (B/2 - lE sin theta)),  r = sqrt(2 / (lambda lE));
//   H plane, amplitude cos(pi x / A) across the width A, phase exp(-j k x^2 / (2 lH)):
//     the cosine is the sum of two exponentials exp(+-j pi x / A), each an
//     integral of the E-plane kind with its sine shifted by +-lambda / (2A):
//     F(theta) = e^(j phi/2) I(r (-A/2 - lH s+), r (A/2 - lH s+))
//              + e^(-j phi/2) I(r (-A/2 - lH s-), r (A/2 - lH s-)),
//     s+- = sin theta +- lambda / (2A), r = sqrt(2 / (lambda lH)),
//     phi = 2 pi lH sin theta / A, the difference of the two terms' phases.
// The level is |F(theta)|^2 / |F(0)|^2, times ((1 + cos theta) / 2)^2 with the
// obliquity option. At boresight |F(0)|^2 is, but for a constant, the gain
// routine's E- or H-plane factor; the level there is exactly 0 dB, so the dBi
// value is the gain in dB as the response table gives it. Both cuts are even in theta, bit for bit. Closed form per angle.
// Against a double-precision integration of the aperture field, for edge
// phase errors of 0.08 wavelength and more, the field relative to boresight
// is good to about 1e-6 (levels to 0.001 dB down to -40 dB) and the
// beamwidths to 0.001 degree. With almost no phase error (0.001 wavelength:
// radii of thousands of wavelengths) the Fresnel arguments reach about a
// hundred, their differences keep fewer digits and the field error grows to
// about 1e-4 (a -30 dB side lobe to 0.05 dB).
//
// The beamwidths walk out from boresight in small steps of the beam point
// v = (aperture / lambda) sin theta to the first angle at or below the level,
// then bisect that step; a cut's levels are never interpolated.
#include "analysis/radiation_pattern.h"

#include <algorithm>
#include <complex>

#include "core/checked_math.h"
#include "core/decibels.h"
#include "analysis/fresnel.h"
#include "analysis/horn_gain.h"

namespace kalven {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kRadiansPerDegree = 0.0174532925f;  // pi / 180
constexpr float kDegreesPerRadian = 57.2957795f;    // 180 / pi
constexpr float kQuarterTurn = 1.57079633f;         // 90 degrees in radians: the edge of the forward half-space
constexpr float kFloorRatio = 1e-20f;               // power ratio of kPatternFloorDb
constexpr float kHalfPowerRatio = 0.5f;             // the "3 dB" level
constexpr float kTenDbPowerRatio = 0.1f;            // the 10 dB level
constexpr float kEndAllowance = 1e-3f;              // a range end within this many steps of a point is reached

// The beamwidth search walks out from boresight in steps of this many beam
// points v = (aperture / lambda) sin theta, finer than any lobe or shoulder of
// the pattern, so it meets the first crossing of a level, not a later one.
constexpr float kScanStepBeamPoints = 0.01f;
constexpr float kLargestScanStep = 1.0f * kRadiansPerDegree;  // for apertures under a wavelength or so
constexpr float kSmallestScanStep = 1e-6f;                    // radians: bounds the walk for absurdly large apertures
constexpr int32_t kBisectionHalvings = 20;  // narrows a crossing's bracket of at most 1 degree to 1e-6 degree

// The aperture field along one principal plane.
struct LineSource {
  PatternPlane plane;
  float lambda;         // wavelength, inches
  float aperture;       // B in the E plane, A in the H plane, inches
  float radius;         // lE in the E plane, lH in the H plane, inches
  float fresnel_scale;  // r = sqrt(2 / (lambda radius)), Fresnel argument per inch
};

LineSource line_source(float frequency_ghz, const Horn& horn, PatternPlane plane) {
  const float lambda = wavelength_inches(frequency_ghz);
  const bool e_plane = plane == PatternPlane::e;
  const float aperture = e_plane ? horn.height : horn.width;
  const float radius = e_plane ? horn.e_radius : horn.h_radius;
  return {plane, lambda, aperture, radius, checked_sqrt(2.0f / (lambda * radius))};
}

// I(p, q) = integral from p to q of exp(-j pi u^2 / 2) du.
std::complex<float> fresnel_span(float p, float q) {
  const FresnelIntegrals at_p = fresnel(p);
  const FresnelIntegrals at_q = fresnel(q);
  return {at_q.cosine - at_p.cosine, at_p.sine - at_q.sine};
}

// I over the aperture, |coordinate| <= aperture / 2, with the square
// completed about `centre`, inches: the radius times the term's sine.
std::complex<float> aperture_span(const LineSource& source, float centre) {
  const float half = source.aperture / 2.0f;
  return fresnel_span(source.fresnel_scale * (-half - centre), source.fresnel_scale * (half - centre));
}

// |F(theta)|^2, up to a factor common to every angle.
float aperture_power(const LineSource& source, float sin_theta) {
  if (source.plane == PatternPlane::e) return std::norm(aperture_span(source, source.radius * sin_theta));
  const float shift = source.lambda / (2.0f * source.aperture);  // sine offset of each half of the cosine taper
  const std::complex<float> plus = aperture_span(source, source.radius * (sin_theta + shift));
  const std::complex<float> minus = aperture_span(source, source.radius * (sin_theta - shift));
  const float half_phase = kPi * source.radius * sin_theta / source.aperture;  // phi / 2
  const std::complex<float> turn{checked_cos(half_phase), checked_sin(half_phase)};
  return std::norm(plus * turn + minus * std::conj(turn));
}

// Power relative to boresight at each angle of one cut.
class CutLevels {
 public:
  CutLevels(float frequency_ghz, const Horn& horn, PatternPlane plane, PatternOptions options)
      : source_(line_source(frequency_ghz, horn, plane)),
        boresight_power_(aperture_power(source_, 0.0f)),
        obliquity_(options.obliquity) {}

  // Power ratio at an angle in radians, floored at kFloorRatio.
  float ratio(float theta) const {
    float ratio = aperture_power(source_, checked_sin(theta)) / boresight_power_;
    if (obliquity_) {
      const float factor = (1.0f + checked_cos(theta)) / 2.0f;
      ratio *= factor * factor;
    }
    return std::max(ratio, kFloorRatio);
  }

  // Angle step, radians, of the beamwidth search; not positive, or NaN, for
  // a horn without meaning (a negative frequency, say).
  float scan_step() const {
    const float step = kScanStepBeamPoints * source_.lambda / source_.aperture;
    if (!(step > 0.0f)) return step;
    return std::clamp(step, kSmallestScanStep, kLargestScanStep);
  }

 private:
  LineSource source_;
  float boresight_power_;
  bool obliquity_;
};

// Angle, radians from boresight on one side (+1 or -1), where the level
// first falls to `threshold`: a walk out in scan steps to the first angle at
// or below it, then bisection of the last step.
std::optional<float> first_crossing(const CutLevels& levels, float threshold, float side) {
  const float step = levels.scan_step();
  if (!(step > 0.0f)) return std::nullopt;
  float inside = 0.0f;  // still above the threshold
  for (int32_t i = 1; inside < kQuarterTurn; ++i) {
    float outside = std::min(static_cast<float>(i) * step, kQuarterTurn);
    if (levels.ratio(side * outside) <= threshold) {
      for (int32_t halving = 0; halving < kBisectionHalvings; ++halving) {
        const float middle = (inside + outside) / 2.0f;
        if (levels.ratio(side * middle) <= threshold) {
          outside = middle;
        } else {
          inside = middle;
        }
      }
      return side * (inside + outside) / 2.0f;
    }
    inside = outside;
  }
  return std::nullopt;
}

std::optional<float> full_width_deg(const CutLevels& levels, float threshold) {
  const std::optional<float> left = first_crossing(levels, threshold, -1.0f);
  const std::optional<float> right = first_crossing(levels, threshold, +1.0f);
  if (!left || !right) return std::nullopt;
  return (*right - *left) * kDegreesPerRadian;
}

}  // namespace

int32_t cut_point_count(AngleRange range) {
  const float spans = (range.to_deg - range.from_deg) / range.step_deg + kEndAllowance;
  if (!(range.step_deg > 0.0f) || !(spans >= 0.0f) || !(spans < static_cast<float>(kMaximumCutPoints))) return 0;
  return static_cast<int32_t>(spans) + 1;
}

float cut_angle_deg(AngleRange range, int32_t point) {
  return range.from_deg + static_cast<float>(point) * range.step_deg;
}

std::vector<PatternPoint> pattern_cut(float frequency_ghz, const Horn& horn, PatternPlane plane, AngleRange range,
                                      PatternOptions options) {
  const int32_t count = cut_point_count(range);
  if (count == 0) return {};

  const CutLevels levels(frequency_ghz, horn, plane, options);
  const float gain_db = power_ratio_to_db(horn_gain(frequency_ghz, horn));
  std::vector<PatternPoint> points;
  points.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const float angle_deg = cut_angle_deg(range, i);
    const float relative_db = power_ratio_to_db(levels.ratio(angle_deg * kRadiansPerDegree));
    points.push_back({angle_deg, relative_db, relative_db + gain_db});
  }
  return points;
}

PatternBeamwidths pattern_beamwidths(float frequency_ghz, const Horn& horn, PatternPlane plane,
                                     PatternOptions options) {
  const CutLevels levels(frequency_ghz, horn, plane, options);
  return {full_width_deg(levels, kHalfPowerRatio), full_width_deg(levels, kTenDbPowerRatio)};
}

}  // namespace kalven
