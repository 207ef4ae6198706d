// On-axis gain of a pyramidal horn fed in the TE-10 mode.
//
// G = 8 pi lE lH EH EE / (A B), the product of an H-plane factor
//   EH = (C(u) - C(v))^2 + (S(u) - S(v))^2,
//   u = (1/q + q) / sqrt 2, v = (q - 1/q) / sqrt 2, q = sqrt(lambda lH) / A,
// and an E-plane factor
//   EE = C(w)^2 + S(w)^2, w = B / sqrt(2 lambda lE),
// with S and C the Fresnel integrals. Closed form, no iteration; as both radii
// grow the gain tends to the uniform-phase value (32/pi) A B / lambda^2. The
// accuracy is that of the Fresnel integrals and single-precision rounding,
// about six significant digits.
#include "analysis/horn_gain.h"

#include "core/checked_math.h"
#include "core/constants.h"
#include "analysis/fresnel.h"

namespace kalven {
namespace {

constexpr float kSqrt2 = 1.41421356f;  // sqrt(2), nearest float
constexpr float kEightPi = 25.13274f;  // 8 pi, seven significant digits

}  // namespace

float horn_gain(float frequency_ghz, const Horn& horn) {
  const float lambda = wavelength_inches(frequency_ghz);
  const float q = checked_sqrt(lambda * horn.h_radius) / horn.width;
  const float u = (1.0f / q + q) / kSqrt2;
  const float v = (q - 1.0f / q) / kSqrt2;
  const float w = horn.height / checked_sqrt(2.0f * lambda * horn.e_radius);

  const FresnelIntegrals fu = fresnel(u);
  const FresnelIntegrals fv = fresnel(v);
  const FresnelIntegrals fw = fresnel(w);

  const float h_factor = squared(fu.cosine - fv.cosine) + squared(fu.sine - fv.sine);
  const float e_factor = squared(fw.cosine) + squared(fw.sine);
  return h_factor * e_factor * horn.h_radius * horn.e_radius * kEightPi / (horn.width * horn.height);
}

float HORN(const float& F, const float& A, const float& B, const float& lE, const float& lH) {
  return horn_gain(F, {A, B, lE, lH});
}

}  // namespace kalven
