// The edge-diffraction model of a pyramidal horn's gain and patterns.
//
// The aperture field is uniform across the height B, so the E-plane edges
// radiate; the H-plane edges meet the cosine's zero and are left to the
// aperture model. In the E plane the horn is taken as its two-dimensional
// section, a sector of two thin walls fed from the apex: the sectoral wave
//   u(r) = sqrt(r0 / r) exp(-j k (r - r0)),  r from the apex,
// (amplitude 1 at the aperture's centre, r0 = sqrt(lE^2 - b^2), b = B/2)
// radiates by geometrical optics within the flare, |theta| < psi =
// atan(b / r0), and by diffraction at the two edges (E. V. Jull, Aperture
// Antennas and Diffraction Theory, Peter Peregrinus, 1981; J. S. Yu,
// R. C. Rudduck and L. Peters, "Comprehensive analysis for E-plane of horn
// antennas by edge diffraction theory", IEEE Trans. AP-14, 1966, pp. 138-149).
// With P(theta) the far-field pattern function, field = P exp(-j k R)/sqrt(R):
//   geometrical optics  P0 = sqrt(r0) exp(j k r0 (1 - cos theta)), |theta| < psi;
//   singly diffracted   P1 = u(lE) Dg(phi1, lE) exp(+j k b sin theta), and the
//                       lower edge's P2 with phi2 and exp(-j k b sin theta);
//   doubly diffracted   P12 = u(lE) Dg(pi/2 - psi, lE B / (lE + B))
//                             exp(-j k B) / sqrt(B) Dh(phi2, pi/2 - psi, B)
//                             exp(-j k b sin theta), and P21 alike,
// phi1,2 = pi - psi +- theta the angles from each wall's inner face. Each edge
// is a half-plane; the field's H is along the edge (the hard case), with the
// uniform diffraction coefficient of R. G. Kouyoumjian and P. H. Pathak, "A
// uniform geometrical theory of diffraction for an edge in a perfectly
// conducting surface", Proc. IEEE 62, 1974, pp. 1448-1461, for n = 2:
//   Dh(phi, phi', L) = -exp(-j pi/4) / (2 sqrt(2 pi k))
//                      [F(2 k L cos^2((phi - phi')/2)) / cos((phi - phi')/2)
//                       + F(2 k L cos^2((phi + phi')/2)) / cos((phi + phi')/2)],
//   F(X) = 2 j sqrt(X) exp(j X) integral from sqrt(X) to infinity of exp(-j t^2) dt,
// and at the grazing incidence along the wall Dg(phi, L) = Dh(phi, 0, L) / 2
// (the wall's field is the whole incident field). L is the distance
// parameter s s' / (s + s'). Higher-order rays, and the rays that return from
// the throat, are left out: each pass across the aperture scales a ray by
// about 1 / sqrt(k B). The model needs the apex behind the aperture: a
// slant radius below B/2 reports the square root's domain error, one of
// exactly B/2 (the apex on the aperture plane, where the sectoral wave
// carries no power) its zero as a singularity (core/checked_math.h).
// In the pyramidal horn the E-plane factor of the directivity becomes
//   lambda |P(0)|^2 / (2 r0 psi),
// the ray field's boresight intensity over the power the sectoral wave
// carries through the aperture, in place of the aperture model's
// |integral of e(y)|^2 / B; the H-plane factor is the spherical-front
// model's (analysis/spherical_model.cpp). The E-plane cut is |P(theta)|^2 /
// |P(0)|^2 (the rays need no element factor); the H-plane cut is the
// spherical-front model's.
// Accuracy: F is computed from the single-precision Fresnel integrals
// (analysis/fresnel.cpp) at a single-precision argument, good to about 2e-5
// relative; the diffracted rays are a few per cent of the field, so the
// directivity carries no more than 1e-5 dB of that. The beamwidths follow the walk and regula falsi of
// analysis/line_aperture.cpp. The model's own error against full-wave
// results is published in docs/accuracy.md.
#include "analysis/diffraction_model.h"

#include <cmath>
#include <numbers>

#include "analysis/flare.h"
#include "analysis/fresnel.h"
#include "analysis/line_aperture.h"
#include "analysis/separable_aperture.h"
#include "analysis/spherical_model.h"
#include "core/checked_math.h"

namespace kalven {
namespace {

using std::numbers::pi;
constexpr std::complex<double> kJ{0.0, 1.0};
constexpr double kHalfPowerRatio = 0.5;
constexpr double kTenDbPowerRatio = 0.1;
constexpr double kRadiansPerDegree = pi / 180.0;

// F(X) / cos(beta / 2) for X = 2 k L cos^2(beta / 2), written without the
// division: 2 j sqrt(2 k L) sgn(cos(beta / 2)) exp(j X) times the tail
// integral of exp(-j t^2) from sqrt(X), which is sqrt(pi / 2) [(1/2 - C(v))
// - j (1/2 - S(v))] with v = sqrt(2 X / pi). On the shadow boundary itself
// (cos = 0) the shadow side's value is taken, where the optics field is off.
std::complex<double> transition_over_cosine(double k_times_l, double beta) {
  const double cosine = std::cos(beta / 2.0);
  const double x = 2.0 * k_times_l * cosine * cosine;
  const FresnelIntegrals fresnel_at = fresnel(static_cast<float>(std::sqrt(2.0 * x / pi)));
  const std::complex<double> tail =
      std::sqrt(pi / 2.0) * std::complex<double>(0.5 - fresnel_at.cosine, -(0.5 - fresnel_at.sine));
  const double sign = cosine > 0.0 ? 1.0 : -1.0;
  return 2.0 * kJ * std::sqrt(2.0 * k_times_l) * sign * std::polar(1.0, x) * tail;
}

// -exp(-j pi/4) / (2 sqrt(2 pi k)), the factor in front of every coefficient.
std::complex<double> coefficient_front(double k) { return -std::polar(1.0, -pi / 4.0) / (2.0 * std::sqrt(2.0 * pi * k)); }

// The same at grazing incidence along the wall, halved: with phi' = 0 the two terms are one.
std::complex<double> grazing_coefficient(double k, double distance, double phi) {
  return coefficient_front(k) * transition_over_cosine(k * distance, phi);
}

// The E-plane flare's apex distance r0. The sectoral wave is normalised at
// the aperture's centre, r0 from the apex, and the E-plane factor divides by
// the power 2 r0 psi it carries: an apex on the aperture plane (lE = B/2)
// makes both vanish, and is reported as the square root's zero.
double sectoral_apex_distance(double slant_radius, double height) {
  const double distance = apex_distance(slant_radius, height);
  if (distance == 0.0) [[unlikely]] {
    report_math_error({MathFunction::sqrt, MathErrorKind::singularity});
  }
  return distance;
}

}  // namespace

std::complex<double> hard_edge_coefficient(double k, double distance_parameter, double phi, double incidence) {
  return coefficient_front(k) * (transition_over_cosine(k * distance_parameter, phi - incidence) +
                                 transition_over_cosine(k * distance_parameter, phi + incidence));
}

EPlaneRays::EPlaneRays(float frequency_ghz, const Horn& horn)
    : lambda_(kWavelengthInchGhz / frequency_ghz),
      k_(2.0 * pi / lambda_),
      half_height_(horn.height / 2.0),
      slant_radius_(horn.e_radius),
      apex_distance_(sectoral_apex_distance(slant_radius_, horn.height)),
      half_flare_(std::atan2(half_height_, apex_distance_)) {
  edge_field_ = std::sqrt(apex_distance_ / slant_radius_) * std::polar(1.0, -k_ * (slant_radius_ - apex_distance_));
  const double height = 2.0 * half_height_;
  const double across = pi / 2.0 - half_flare_;  // angle of the ray across the aperture from each wall's face
  crossing_ = edge_field_ * grazing_coefficient(k_, slant_radius_ * height / (slant_radius_ + height), across) *
              std::polar(1.0, -k_ * height) / std::sqrt(height);
}

std::complex<double> EPlaneRays::pattern(double theta) const {
  const double upper_phi = pi - half_flare_ + theta;
  const double lower_phi = pi - half_flare_ - theta;
  const std::complex<double> upper_phase = std::polar(1.0, k_ * half_height_ * std::sin(theta));
  const std::complex<double> lower_phase = std::conj(upper_phase);
  const double height = 2.0 * half_height_;
  const double across = pi / 2.0 - half_flare_;

  std::complex<double> field = 0.0;
  if (std::fabs(theta) < half_flare_) {
    field += std::sqrt(apex_distance_) * std::polar(1.0, k_ * apex_distance_ * (1.0 - std::cos(theta)));
  }
  field += edge_field_ * (grazing_coefficient(k_, slant_radius_, upper_phi) * upper_phase +
                          grazing_coefficient(k_, slant_radius_, lower_phi) * lower_phase);
  field += crossing_ * (hard_edge_coefficient(k_, height, lower_phi, across) * lower_phase +
                        hard_edge_coefficient(k_, height, upper_phi, across) * upper_phase);
  return field;
}

double EPlaneRays::power() const { return 2.0 * apex_distance_ * half_flare_; }

namespace {

double diffraction_directivity_dbi(const EPlaneRays& rays, const SeparableAperture& aperture) {
  const double e_factor = rays.wavelength() * std::norm(rays.pattern(0.0)) / rays.power();
  return directivity_dbi(aperture.lambda, e_factor, plane_directivity_factor(aperture.h_plane));
}

}  // namespace

ModelResponse diffraction_response(float frequency_ghz, const Horn& horn) {
  const EPlaneRays rays(frequency_ghz, horn);
  const SeparableAperture aperture = spherical_aperture(frequency_ghz, horn);
  const double boresight = std::norm(rays.pattern(0.0));
  const auto e_ratio = [&](double sine) { return std::norm(rays.pattern(std::asin(sine))) / boresight; };

  const double du = walk_step(rays.wavelength(), rays.height());
  std::vector<double> walk;
  for (int n = 0; n * du <= 1.0; ++n) {
    walk.push_back(e_ratio(n * du));
    if (walk.back() <= kTenDbPowerRatio) break;
  }
  const LineBeamwidths h = line_beamwidths(aperture.h_plane, aperture.lambda);
  return {diffraction_directivity_dbi(rays, aperture), beamwidth_from_walk(walk, du, kHalfPowerRatio, e_ratio),
          h.at_3db_deg, beamwidth_from_walk(walk, du, kTenDbPowerRatio, e_ratio), h.at_10db_deg};
}

std::vector<PatternPoint> diffraction_cut(float frequency_ghz, const Horn& horn, PatternPlane plane,
                                          AngleRange range) {
  const SeparableAperture aperture = spherical_aperture(frequency_ghz, horn);
  const EPlaneRays rays(frequency_ghz, horn);
  std::vector<PatternPoint> points;
  if (plane == PatternPlane::h) {
    points = separable_cut(aperture, plane, range);
  } else {
    const double boresight = std::norm(rays.pattern(0.0));
    const int32_t count = cut_point_count(range);
    points.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const float angle_deg = cut_angle_deg(range, i);
      points.push_back({angle_deg, floored_level_db(std::norm(rays.pattern(angle_deg * kRadiansPerDegree)) / boresight),
                        0.0f});
    }
  }
  const float directivity = static_cast<float>(diffraction_directivity_dbi(rays, aperture));
  for (PatternPoint& point : points) point.gain_dbi = point.relative_db + directivity;
  return points;
}

}  // namespace kalven
