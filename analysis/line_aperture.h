// Double-precision far fields of the even line apertures that the gain
// models integrate, and the beamwidth search on a symmetric power pattern.
#pragma once

#include <complex>
#include <functional>
#include <optional>
#include <vector>

namespace kalven {

// Wavelength in inches times frequency in GHz, in double precision.
inline constexpr double kWavelengthInchGhz = 11.80285;

// An aperture field even in its coordinate, sampled for Gauss-Legendre
// quadrature over the half-aperture 0..half_width: the far field is
//   F(u) = integral over -half..half of field(y) exp(j k y u) dy
//        = sum of weight_i cos(k y_i u),  u = sin theta.
struct LineAperture {
  double wavenumber;                          // k = 2 pi / lambda, radians per inch
  double half_width;                          // half the aperture, inches
  std::vector<double> position;               // y_i, inches
  std::vector<std::complex<double>> weight;   // 2 w_i field(y_i), inches
  double power;                               // integral of |field|^2 over the aperture, inches
};

// Samples `field` over |y| <= half_width. `phase_span` bounds the phase, in
// radians, that the field and the far-field factor k y u put across the
// half-aperture; it sets the number of nodes, enough for a relative error
// below 1e-10 (line_aperture.cpp).
LineAperture sample_line_aperture(double wavenumber, double half_width, double phase_span,
                                  const std::function<std::complex<double>(double)>& field, double power);

// F(u) at a sine u.
std::complex<double> far_field(const LineAperture& aperture, double sine);

// Huygens element factor ((1 + cos theta) / 2)^2 of a power pattern.
double huygens_power_factor(double cosine);

// Power relative to boresight of the aperture, with the Huygens factor, at
// the sines n du, n = 0, 1, ... while the level stays above `lowest` and the
// sine within 1: the walk of a beamwidth search, by the Chebyshev recurrence
// cos((n + 1) x) = 2 cos x cos(n x) - cos((n - 1) x) at each node.
std::vector<double> walk_levels(const LineAperture& aperture, double du, double lowest);

// Full beamwidth, degrees, where a pattern even in theta first falls to
// `threshold` (a power ratio): the first of the walked levels (at the sines
// n du) at or below it, refined on `ratio` (level at a sine) by the Illinois
// variant of regula falsi on the level in dB. None
// when the walk never falls to the threshold.
std::optional<double> beamwidth_from_walk(const std::vector<double>& walk, double du, double threshold,
                                          const std::function<double(double)>& ratio);

// The walk step in sine: 0.05 beam points (lambda / aperture) but at most
// 0.01, so that no lobe or shoulder of the main beam is stepped over.
double walk_step(double lambda, double aperture);

}  // namespace kalven
