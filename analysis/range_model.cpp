// The finite-range model of a pyramidal horn's gain and patterns.
//
// Formula: a receiving antenna at a distance R on the axis sees each point
// (x, y) of the aperture over the path sqrt(R^2 + x^2 + y^2), which the
// Fresnel approximation puts at R + (x^2 + y^2) / (2R). That adds to the
// classical aperture phase, so the field at R is the far field of the
// classical aperture with each inverse slant radius 1/l replaced by
// 1/l + 1/R:
//   phase(x, y) = (k/2) x^2 (1/lH + 1/R) + (k/2) y^2 (1/lE + 1/R),
// amplitude 1 across B and cos(pi x / A) across A. The gain measured at R,
// 4 pi R^2 |E(R)|^2 / (eta P), is then the aperture directivity of that
// field (the usual near-zone gain of a horn: T. S. Chu and R. A. Semplak,
// "Gain of electromagnetic horns", Bell Syst. Tech. J. 44, 1965, pp.
// 527-537). It tends to the classical gain as R grows. At the far-field
// distance 2 D^2 / lambda, D the aperture's diagonal, it is already 0.3 to
// 0.45 dB low for horns of 15 to 24 dB (the README's 20 dB horn: 0.38 dB at
// 12 GHz), half that at twice the distance. The model holds for R large against the aperture, where the
// approximation's next term, (x^2 + y^2)^2 / (8 R^3), is small against a
// wavelength, and for a receiving antenna small against the aperture. The
// cuts are taken on the circle of radius R in the same approximation.
// Method and accuracy: those of analysis/separable_aperture.cpp (Gauss-
// Legendre quadrature in double precision, directivity to 1e-9 dB).
#include "analysis/range_model.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace kalven {

namespace {

double wavenumber(float frequency_ghz) { return 2.0 * std::numbers::pi / (kWavelengthInchGhz / frequency_ghz); }

// The H-plane line: cos(pi x / A) across the width, of quadratic phase k x^2 curvature / 2.
LineAperture quadratic_h_line(double k, const Horn& horn, double curvature) {
  const double a = horn.width / 2.0;
  const auto field = [&](double x) {
    return std::polar(std::cos(std::numbers::pi * x / horn.width), -k * x * x * curvature / 2.0);
  };
  return sample_line_aperture(k, a, k * a * (a * curvature / 2.0 + 1.0), field, horn.width / 2.0);
}

}  // namespace

SeparableAperture range_aperture(float frequency_ghz, const Horn& horn, double range_inches) {
  const double k = wavenumber(frequency_ghz);
  const double range_curvature = 1.0 / range_inches;  // 0 for an infinite range
  const double e_curvature = 1.0 / horn.e_radius + range_curvature;
  const auto e_field = [&](double y) { return std::polar(1.0, -k * y * y * e_curvature / 2.0); };
  const double b = horn.height / 2.0;
  return {kWavelengthInchGhz / frequency_ghz,
          sample_line_aperture(k, b, k * b * (b * e_curvature / 2.0 + 1.0), e_field, horn.height),
          quadratic_h_line(k, horn, 1.0 / horn.h_radius + range_curvature)};
}

LineAperture quadratic_front_h_plane(float frequency_ghz, const Horn& horn) {
  return quadratic_h_line(wavenumber(frequency_ghz), horn, 1.0 / horn.h_radius);
}

ModelResponse range_response(float frequency_ghz, const Horn& horn, double range_inches) {
  return separable_response(range_aperture(frequency_ghz, horn, range_inches));
}

std::vector<PatternPoint> range_cut(float frequency_ghz, const Horn& horn, double range_inches, PatternPlane plane,
                                    AngleRange range) {
  return separable_cut(range_aperture(frequency_ghz, horn, range_inches), plane, range);
}

double far_field_distance(float frequency_ghz, const Horn& horn) {
  const double lambda = kWavelengthInchGhz / frequency_ghz;
  const double diagonal_squared = static_cast<double>(horn.width) * horn.width + static_cast<double>(horn.height) * horn.height;
  return 2.0 * diagonal_squared / lambda;
}

}  // namespace kalven
