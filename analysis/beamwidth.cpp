// 3 dB and 10 dB beamwidths of a pyramidal horn in its principal planes.
//
// The horn's phase errors s = B^2 / (8 lambda lE) and t = A^2 / (8 lambda lH)
// select beam points v = (aperture / lambda) sin(theta) from the design tables;
// each gives the sine of a half-angle, x = v lambda / aperture. The 3 dB
// beamwidth is 2 arcsin x. At 10 dB the pattern near the tabulated angle theta
// is modelled as an amplitude cos^m(theta'/2), m = -ln(10)/2 / ln cos(theta/2),
// times the obliquity factor cos^2(theta'/2): a power pattern cos^Q(theta'/2),
// Q = 2 (m + 2), whose 10 dB beamwidth is 4 arccos(0.1^(1/Q)). Table
// interpolation plus closed forms; the beam points are good to the tables'
// five or six digits. A sine above 1 has no angle: its square root is a
// reported domain error and the beamwidth is NaN.
#include "analysis/beamwidth.h"

#include <cmath>

#include "core/checked_math.h"
#include "analysis/design_tables.h"

namespace kalven {
namespace {

constexpr float kDegreesPerHalfAngle = 114.5916f;     // 360/pi: full beamwidth, degrees, per radian of half-angle
constexpr float kDegreesPerQuarterAngle = 229.1831f;  // 720/pi: full beamwidth, degrees, per radian of quarter-angle
constexpr float kHalfLn10 = 1.151293f;                // ln(10)/2: an amplitude 10 dB down has logarithm -ln(10)/2
constexpr float kTenDbPowerRatio = 0.1f;              // power 10 dB below the peak

// Angle, radians, whose sine is x, as atan(x / sqrt(1 - x^2)).
float half_angle(float sine) { return std::atan(sine / checked_sqrt(1.0f - sine * sine)); }

float beamwidth_3db_degrees(float sine) { return kDegreesPerHalfAngle * half_angle(sine); }

float beamwidth_10db_degrees(float sine) {
  const float theta = half_angle(sine);
  // Q = 2 (m + 2) with m = -ln(10)/2 / ln cos(theta/2); ln cos < 0, so Q > 4.
  const float exponent = 2.0f * (2.0f - kHalfLn10 / checked_log(checked_cos(theta / 2.0f)));
  const float r = std::pow(kTenDbPowerRatio, 1.0f / exponent);  // cos of the quarter-angle at 10 dB
  return kDegreesPerQuarterAngle * std::atan(checked_sqrt(1.0f - r * r) / r);
}

}  // namespace

Beamwidths horn_beamwidths(float frequency_ghz, const Horn& horn) {
  const float lambda = wavelength_inches(frequency_ghz);
  const float s = edge_phase_error(horn.height, lambda, horn.e_radius);
  const float t = edge_phase_error(horn.width, lambda, horn.h_radius);
  const BeamPoints e = e_plane_beam_points(s);
  const BeamPoints h = h_plane_beam_points(t);

  // Sines of the half-angles: beam point times lambda, then divided by the aperture.
  const float e3 = e.at_3db * lambda / horn.height;
  const float e10 = e.at_10db * lambda / horn.height;
  const float h3 = h.at_3db * lambda / horn.width;
  const float h10 = h.at_10db * lambda / horn.width;
  return {beamwidth_3db_degrees(e3), beamwidth_3db_degrees(h3), beamwidth_10db_degrees(e10),
          beamwidth_10db_degrees(h10)};
}

void HRNBW(const float& F, const float& A, const float& B, const float& lH, const float& lE, float& e_3db, float& h_3db,
           float& e_10db, float& h_10db) {
  const Beamwidths widths = horn_beamwidths(F, {A, B, lE, lH});
  e_3db = widths.e_3db;
  h_3db = widths.h_3db;
  e_10db = widths.e_10db;
  h_10db = widths.h_10db;
}

}  // namespace kalven
