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
// parameter s s' / (s + s').
// Returning modes: each edge also diffracts the sectoral wave back into the
// flare. There its field is a sum of the sector's modes cos(nu (phi + psi))
// H_nu(k r), nu = m pi / (2 psi); the even ones, m = 2, 4, ..., travel in,
// turn back where their rays graze the circle of radius nu / k about the
// apex, and come out again to radiate. Their round trip, k lE out and back
// less the turn, puts a ripple of period near c / (2 lE) on the directivity
// against frequency. (m = 0 is the sectoral wave itself, whose returning part
// leaves through the guide; the two edges excite the odd modes in
// opposition.) By the sector's mode expansion of a line source on its wall at
// r = lE (the wedge Green function in the sector's angular modes: L. B.
// Felsen and N. Marcuvitz, Radiation and Scattering of Waves, Prentice-Hall,
// 1973; an edge's diffracted rays as such a source: H. Y. Yee, L. B. Felsen
// and J. B. Keller, "Ray theory of reflection from the open end of a
// waveguide", SIAM J. Appl. Math. 16, 1968, pp. 268-300), the returning part
// of mode m has at each edge, on its way out, the field
//   A_m = u(lE) Dh(alpha, 0, lE) exp(-j pi/4) (pi / 2) sqrt(2 pi k) H2_nu(k lE)^2 / (2 psi),
// alpha = asin(nu / (k lE)) the angle of the mode's rays to the walls. H2^2
// holds the round trip's phase and, away from cutoff, the ray picture's
// 2 / (pi k lE cos alpha); it stays finite at cutoff, where that does not.
// Each mode leaves as two ray families exp(-+j nu (phi + psi)) / 2, their
// rays tangent to the circle of radius lE sin alpha about the apex and lit
// for |theta -+ alpha| < psi, of far field (the outgoing Hankel wave's, with
// H2_nu(k lE) in Debye's form, sqrt(2 / (pi k lE cos alpha))
// exp(-j (k lE cos alpha - nu (pi/2 - alpha) - pi/4)))
//   (A_m / 2) sqrt(lE cos alpha) exp(j (k lE cos alpha + nu alpha)) exp(-+j nu (theta + psi)) exp(-j k r0 cos theta),
// and diffracts at each edge as a wave from lE cos alpha away at incidence alpha:
//   (A_m / 2) Dh(phi, alpha, lE cos alpha) exp(+-j k b sin theta).
// In Debye's form the families' fields meet the edges' at their shadow
// boundaries, which the uniform coefficient bridges, and both fade out as a
// mode nears its cutoff at the aperture (alpha -> 90 degrees), where the
// mode comes in as the frequency rises.
// Every mode propagating at the aperture (nu < k lE) is taken, and taken to
// turn back before the throat, as in the 15 to 24 dB designs of WR-90 over
// 10 to 14 GHz; a wide flare with a large throat, where nu < k r at the
// throat, would meet the guide first. Rays of higher order are left out:
// each pass across the aperture scales a ray by about 1 / sqrt(k B).
// Against openEMS sweeps in fine steps the returning modes give the ripple
// its period and phase, and all of its size on the 15 dB design of WR-90,
// three quarters on the 17 and 20 dB designs, under half on the 24 dB one.
// The model needs the E-plane apex behind the aperture: a slant radius below
// B/2 reports the square root's domain error, one of exactly B/2 (the apex
// on the aperture plane, where the sectoral wave carries no power) its zero
// as a singularity (core/checked_math.h).
// In the pyramidal horn the E-plane factor of the directivity becomes
//   lambda |P(0)|^2 / (2 r0 psi),
// the ray field's boresight intensity over the power the sectoral wave
// carries through the aperture, in place of the aperture model's
// |integral of e(y)|^2 / B; the H-plane factor is the classical
// quadratic-front aperture field's (analysis/range_model.h), in double
// precision. The E-plane cut is |P(theta)|^2 / |P(0)|^2 (the rays need no
// element factor); the H-plane cut is the quadratic front's.
// The H plane takes the quadratic front rather than the exact sphere from the
// apex (analysis/spherical_model.cpp): against openEMS sweeps of the 15 and
// 17 dB designs of WR-90 over 10 to 14 GHz in eighths of a GHz, the sphere
// put the model 0.43 and 0.32 dB low on average, the quadratic front 0.05
// and 0.11 dB (docs/accuracy.md).
// Accuracy: F is computed from the Fresnel integrals' tail in double
// precision (analysis/fresnel.cpp), good to about 1e-7 relative; the
// diffracted rays are a few per cent of the field, so the directivity
// carries no more than 1e-7 dB of that. The Bessel functions are the
// standard library's, in double precision. The beamwidths follow the walk
// and regula falsi of analysis/line_aperture.cpp. The model's own error
// against full-wave results is published in docs/accuracy.md.
#include "analysis/diffraction_model.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "analysis/flare.h"
#include "analysis/fresnel.h"
#include "analysis/line_aperture.h"
#include "analysis/range_model.h"
#include "analysis/separable_aperture.h"
#include "core/checked_math.h"

namespace kalven {
namespace {

using std::numbers::pi;
constexpr std::complex<double> kJ{0.0, 1.0};
constexpr double kHalfPowerRatio = 0.5;
constexpr double kTenDbPowerRatio = 0.1;
constexpr double kRadiansPerDegree = pi / 180.0;

// F(X) / cos(beta / 2) for X = 2 k L cos^2(beta / 2), from the cosine c of
// beta / 2, written without the division: 2 j sqrt(2 k L) sgn(c) exp(j X)
// times the tail integral of exp(-j t^2) from sqrt(X), which is
// sqrt(pi / 2) [(1/2 - C(v)) - j (1/2 - S(v))] with v = |c| sqrt(4 k L / pi),
// so that exp(j X) times it is sqrt(pi / 2) turned_fresnel_tail(v). On the
// shadow boundary itself (c = 0) the shadow side's value is taken, where
// the optics field is off.
std::complex<double> transition_over_cosine(double k_times_l, double cosine) {
  const double sign = cosine > 0.0 ? 1.0 : -1.0;
  const double v = std::fabs(cosine) * std::sqrt(4.0 * k_times_l / pi);
  return 2.0 * kJ * std::sqrt(2.0 * k_times_l) * sign * std::sqrt(pi / 2.0) * turned_fresnel_tail(v);
}

// -exp(-j pi/4) / (2 sqrt(2 pi k)), the factor in front of every coefficient.
std::complex<double> coefficient_front(double k) { return -std::polar(1.0, -pi / 4.0) / (2.0 * std::sqrt(2.0 * pi * k)); }

// The cosine and sine of half an angle: the coefficient's two terms take
// the cosines of (phi -+ phi') / 2, which follow from phi's and phi''s
// halves, each found once for every ray that shares it.
struct HalfAngle {
  double cosine;
  double sine;
};

HalfAngle half_of(double angle) { return {std::cos(angle / 2.0), std::sin(angle / 2.0)}; }

std::complex<double> hard_edge_from_halves(double k, double distance_parameter, HalfAngle phi, HalfAngle incidence) {
  const double difference = phi.cosine * incidence.cosine + phi.sine * incidence.sine;  // cos((phi - phi') / 2)
  const double sum = phi.cosine * incidence.cosine - phi.sine * incidence.sine;         // cos((phi + phi') / 2)
  return coefficient_front(k) * (transition_over_cosine(k * distance_parameter, difference) +
                                 transition_over_cosine(k * distance_parameter, sum));
}

// The same at grazing incidence along the wall, halved: with phi' = 0 the two terms are one.
std::complex<double> grazing_from_half(double k, double distance, HalfAngle phi) {
  return coefficient_front(k) * transition_over_cosine(k * distance, phi.cosine);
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
  return hard_edge_from_halves(k, distance_parameter, half_of(phi), half_of(incidence));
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
  crossing_ = edge_field_ * grazing_from_half(k_, slant_radius_ * height / (slant_radius_ + height), half_of(across)) *
              std::polar(1.0, -k_ * height) / std::sqrt(height);

  const double aperture_argument = k_ * slant_radius_;
  for (int32_t m = 2;; m += 2) {
    const double order = m * pi / (2.0 * half_flare_);
    if (order >= aperture_argument) break;
    const double ray_angle = std::asin(order / aperture_argument);
    const std::complex<double> outgoing_hankel(std::cyl_bessel_j(order, aperture_argument),
                                               -std::cyl_neumann(order, aperture_argument));
    const std::complex<double> edge_field = edge_field_ * hard_edge_coefficient(k_, slant_radius_, ray_angle, 0.0) *
                                            std::polar(pi / 2.0 * std::sqrt(2.0 * pi * k_), -pi / 4.0) *
                                            outgoing_hankel * outgoing_hankel / (2.0 * half_flare_);
    const std::complex<double> family_far_field =
        edge_field / 2.0 *
        std::polar(std::sqrt(slant_radius_ * std::cos(ray_angle)),
                   aperture_argument * std::cos(ray_angle) + order * ray_angle);
    returning_.push_back({order, ray_angle, edge_field, family_far_field});
  }
}

// The angles shared by every ray towards theta: the halves of each edge's
// angle from its wall, and the far-field phases of the edges and the apex.
struct EPlaneRays::Direction {
  double theta;
  HalfAngle upper;  // phi1 = pi - psi + theta
  HalfAngle lower;  // phi2 = pi - psi - theta
  std::complex<double> upper_phase;  // exp(j k b sin theta)
  std::complex<double> from_apex;    // exp(-j k r0 cos theta)
};

EPlaneRays::Direction EPlaneRays::direction(double theta) const {
  return {theta, half_of(pi - half_flare_ + theta), half_of(pi - half_flare_ - theta),
          std::polar(1.0, k_ * half_height_ * std::sin(theta)), std::polar(1.0, -k_ * apex_distance_ * std::cos(theta))};
}

std::complex<double> EPlaneRays::returning_pattern(const ReturningMode& mode, double theta) const {
  return returning_pattern(mode, direction(theta));
}

std::complex<double> EPlaneRays::returning_pattern(const ReturningMode& mode, const Direction& towards) const {
  std::complex<double> field = 0.0;
  const double angular_phase = mode.order * (towards.theta + half_flare_);
  if (std::fabs(towards.theta - mode.ray_angle) < half_flare_) field += mode.family_far_field * std::polar(1.0, -angular_phase);
  if (std::fabs(towards.theta + mode.ray_angle) < half_flare_) field += mode.family_far_field * std::polar(1.0, angular_phase);
  field *= towards.from_apex;
  const double spread = slant_radius_ * std::cos(mode.ray_angle);
  const HalfAngle incidence = half_of(mode.ray_angle);
  field += mode.edge_field / 2.0 *
           (hard_edge_from_halves(k_, spread, towards.upper, incidence) * towards.upper_phase +
            hard_edge_from_halves(k_, spread, towards.lower, incidence) * std::conj(towards.upper_phase));
  return field;
}

std::complex<double> EPlaneRays::pattern(double theta) const {
  const Direction towards = direction(theta);
  const std::complex<double> lower_phase = std::conj(towards.upper_phase);
  const double height = 2.0 * half_height_;
  const HalfAngle across = half_of(pi / 2.0 - half_flare_);

  std::complex<double> field = 0.0;
  if (std::fabs(theta) < half_flare_) {
    field += std::sqrt(apex_distance_) * std::polar(1.0, k_ * apex_distance_ * (1.0 - std::cos(theta)));
  }
  field += edge_field_ * (grazing_from_half(k_, slant_radius_, towards.upper) * towards.upper_phase +
                          grazing_from_half(k_, slant_radius_, towards.lower) * lower_phase);
  field += crossing_ * (hard_edge_from_halves(k_, height, towards.lower, across) * lower_phase +
                        hard_edge_from_halves(k_, height, towards.upper, across) * towards.upper_phase);
  for (const ReturningMode& mode : returning_) field += returning_pattern(mode, towards);
  return field;
}

double EPlaneRays::power() const { return 2.0 * apex_distance_ * half_flare_; }

namespace {

double diffraction_directivity_dbi(const EPlaneRays& rays, const LineAperture& h_plane) {
  const double e_factor = rays.wavelength() * std::norm(rays.pattern(0.0)) / rays.power();
  return directivity_dbi(rays.wavelength(), e_factor, plane_directivity_factor(h_plane));
}

}  // namespace

ModelResponse diffraction_response(float frequency_ghz, const Horn& horn) {
  const EPlaneRays rays(frequency_ghz, horn);
  const LineAperture h_plane = quadratic_front_h_plane(frequency_ghz, horn);
  const double boresight = std::norm(rays.pattern(0.0));
  const auto e_ratio = [&](double sine) { return std::norm(rays.pattern(std::asin(sine))) / boresight; };

  const double du = walk_step(rays.wavelength(), rays.height());
  std::vector<double> walk;
  for (int n = 0; n * du <= 1.0; ++n) {
    walk.push_back(e_ratio(n * du));
    if (walk.back() <= kTenDbPowerRatio) break;
  }
  const LineBeamwidths h = line_beamwidths(h_plane, rays.wavelength());
  return {diffraction_directivity_dbi(rays, h_plane), beamwidth_from_walk(walk, du, kHalfPowerRatio, e_ratio),
          h.at_3db_deg, beamwidth_from_walk(walk, du, kTenDbPowerRatio, e_ratio), h.at_10db_deg};
}

std::vector<PatternPoint> diffraction_cut(float frequency_ghz, const Horn& horn, PatternPlane plane,
                                          AngleRange range) {
  const LineAperture h_plane = quadratic_front_h_plane(frequency_ghz, horn);
  const EPlaneRays rays(frequency_ghz, horn);
  const double directivity = diffraction_directivity_dbi(rays, h_plane);
  if (plane == PatternPlane::h) return line_cut(h_plane, directivity, range);
  const double boresight = std::norm(rays.pattern(0.0));
  const int32_t count = cut_point_count(range);
  std::vector<PatternPoint> points;
  points.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const float angle_deg = cut_angle_deg(range, i);
    const float relative_db = floored_level_db(std::norm(rays.pattern(angle_deg * kRadiansPerDegree)) / boresight);
    points.push_back({angle_deg, relative_db, relative_db + static_cast<float>(directivity)});
  }
  return points;
}

}  // namespace kalven
