// The spherical-front model of a pyramidal horn's gain and patterns.
//
// Formula: the classical aperture field, amplitude 1 across the height B and
// cos(pi x / A) across the width A, but with the exact path from each
// plane's apex instead of its quadratic approximation:
//   phase(x, y) = k (sqrt(rH^2 + x^2) - rH) + k (sqrt(rE^2 + y^2) - rE),
// rH, rE the axial distances from the apexes to the aperture plane,
// r = sqrt(l^2 - (aperture / 2)^2) for a slant radius l (the apex is a slant
// radius from the aperture edge; analysis/flare.h). Expanding the root to
// second order with r in place of l gives the classical x^2 / (2 lH) phase,
// so the two models agree as the horn grows long. The exact front puts the
// edge phase error at (l - r) / lambda, a little above the classical
// aperture^2 / (8 lambda l). A slant radius below half its aperture leaves
// the plane no apex behind the aperture, and the model no front: its apex
// distance reports the square root's domain error (core/checked_math.h).
// Method: the field separates, so the directivity and the cuts follow from
// two line integrals (analysis/separable_aperture.cpp, Balanis, Antenna
// Theory, 3rd ed., 2005, section 13.4 for the pyramidal horn's aperture
// field) by Gauss-Legendre quadrature in double precision.
// Accuracy: the integrals to a relative 1e-10, the directivity to 1e-9 dB,
// the beamwidths to 1e-6 degree (walk of 0.05 beam points, then regula falsi).
#include "analysis/spherical_model.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "analysis/flare.h"

namespace kalven {

SeparableAperture spherical_aperture(float frequency_ghz, const Horn& horn) {
  const double lambda = kWavelengthInchGhz / frequency_ghz;
  const double k = 2.0 * std::numbers::pi / lambda;
  const double b = horn.height / 2.0;
  const double a = horn.width / 2.0;
  const double e_apex = apex_distance(horn.e_radius, horn.height);
  const double h_apex = apex_distance(horn.h_radius, horn.width);
  const auto e_field = [&](double y) {
    return std::polar(1.0, -k * (std::hypot(e_apex, y) - e_apex));
  };
  const auto h_field = [&](double x) {
    return std::polar(std::cos(std::numbers::pi * x / horn.width), -k * (std::hypot(h_apex, x) - h_apex));
  };
  // Phase across each half-aperture: the front's own, (l - r) k, and k times the half-width.
  const double e_span = k * (horn.e_radius - e_apex + b);
  const double h_span = k * (horn.h_radius - h_apex + a);
  return {lambda, sample_line_aperture(k, b, e_span, e_field, horn.height),
          sample_line_aperture(k, a, h_span, h_field, horn.width / 2.0)};
}

ModelResponse spherical_response(float frequency_ghz, const Horn& horn) {
  return separable_response(spherical_aperture(frequency_ghz, horn));
}

std::vector<PatternPoint> spherical_cut(float frequency_ghz, const Horn& horn, PatternPlane plane, AngleRange range) {
  return separable_cut(spherical_aperture(frequency_ghz, horn), plane, range);
}

}  // namespace kalven
