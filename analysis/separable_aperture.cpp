// Directivity and patterns of a separable aperture field
//   E(x, y) = h(x) e(y),  |x| <= A/2, |y| <= B/2,
// in the aperture-integration (Kirchhoff) approximation with the Huygens
// element factor (Balanis, Antenna Theory, 3rd ed., 2005, sections 12.5 and
// 13.4):
//   D = (4 pi / lambda^2) |integral of E|^2 / integral of |E|^2
//     = (4 pi / lambda^2) (|H(0)|^2 / P_h) (|E(0)|^2 / P_e),
// with H(u), E(u) the line far fields of line_aperture.h and P the integrals
// of the squared amplitudes; the E-plane cut is |E(sin theta)|^2 / |E(0)|^2
// times ((1 + cos theta) / 2)^2, the H-plane cut likewise. Accuracy: that of
// the quadrature, relative 1e-10 in the fields (directivity to 1e-9 dB), and
// the beamwidths to about 1e-6 degree.
#include "analysis/separable_aperture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kalven {
namespace {

constexpr double kHalfPowerRatio = 0.5;
constexpr double kTenDbPowerRatio = 0.1;
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

}  // namespace

double plane_directivity_factor(const LineAperture& line) { return std::norm(far_field(line, 0.0)) / line.power; }

double directivity_dbi(double lambda, double e_factor, double h_factor) {
  return 10.0 * std::log10(4.0 * std::numbers::pi / (lambda * lambda) * e_factor * h_factor);
}

float floored_level_db(double ratio) {
  return std::max(static_cast<float>(10.0 * std::log10(ratio)), kPatternFloorDb);
}

LineBeamwidths line_beamwidths(const LineAperture& line, double lambda) {
  const double du = walk_step(lambda, 2.0 * line.half_width);
  const std::vector<double> walk = walk_levels(line, du, kTenDbPowerRatio);
  const double boresight = std::norm(far_field(line, 0.0));
  const auto ratio = [&](double sine) {
    return std::norm(far_field(line, sine)) / boresight * huygens_power_factor(std::sqrt(1.0 - sine * sine));
  };
  return {beamwidth_from_walk(walk, du, kHalfPowerRatio, ratio), beamwidth_from_walk(walk, du, kTenDbPowerRatio, ratio)};
}

ModelResponse separable_response(const SeparableAperture& aperture) {
  const LineBeamwidths e = line_beamwidths(aperture.e_plane, aperture.lambda);
  const LineBeamwidths h = line_beamwidths(aperture.h_plane, aperture.lambda);
  return {directivity_dbi(aperture.lambda, plane_directivity_factor(aperture.e_plane),
                          plane_directivity_factor(aperture.h_plane)),
          e.at_3db_deg, h.at_3db_deg, e.at_10db_deg, h.at_10db_deg};
}

std::vector<PatternPoint> line_cut(const LineAperture& line, double directivity_dbi, AngleRange range) {
  const double boresight = std::norm(far_field(line, 0.0));
  const int32_t count = cut_point_count(range);
  std::vector<PatternPoint> points;
  points.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const float angle_deg = cut_angle_deg(range, i);
    const double theta = angle_deg * kRadiansPerDegree;
    const double ratio = std::norm(far_field(line, std::sin(theta))) / boresight * huygens_power_factor(std::cos(theta));
    const float relative_db = floored_level_db(ratio);
    points.push_back({angle_deg, relative_db, relative_db + static_cast<float>(directivity_dbi)});
  }
  return points;
}

std::vector<PatternPoint> separable_cut(const SeparableAperture& aperture, PatternPlane plane, AngleRange range) {
  return line_cut(plane == PatternPlane::e ? aperture.e_plane : aperture.h_plane,
                  directivity_dbi(aperture.lambda, plane_directivity_factor(aperture.e_plane),
                                  plane_directivity_factor(aperture.h_plane)),
                  range);
}

}  // namespace kalven
