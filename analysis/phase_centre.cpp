// Phase-centre positions of a pyramidal horn in its principal planes.
//
// With rE = sqrt(lambda lE / 2), rH = sqrt(lambda lH / 2), h = pi/2 and the
// Fresnel integrals S, C:
//   H plane: u = A/(2 rH) + rH/A, v = rH/A - A/(2 rH),
//     X1 = u sin(h v^2) - v sin(h u^2), X2 = v cos(h u^2) - u cos(h v^2),
//     N = (S(v) - S(u)) X1 + (C(u) - C(v)) X2,
//     D = (C(u) - C(v))^2 + (S(v) - S(u))^2,
//     PH = lH (1 + N/D);
//   E plane: w = B/(2 rE),
//     PE = lE (1 - w (C(w) cos(h w^2) + S(w) sin(h w^2)) / (C(w)^2 + S(w)^2)).
// Distances are from the aperture back towards the apex. Closed form; for
// the usual horns good to about five significant digits. For very long horns
// the phase centre nears the aperture and 1 + N/D cancels: PH then keeps only
// a digit or two in single precision.
#include "analysis/phase_centre.h"

#include "core/checked_math.h"
#include "core/constants.h"
#include "analysis/fresnel.h"

namespace kalven {
namespace {

// Fresnel phase h x^2 of an argument.
float fresnel_phase(float x) { return kHalfPi * (x * x); }

float h_plane_phase_centre(float lambda, float width, float h_radius) {
  const float r = checked_sqrt(lambda * h_radius / 2.0f);
  const float u = width / (2.0f * r) + r / width;
  const float v = r / width - width / (2.0f * r);
  const FresnelIntegrals fu = fresnel(u);
  const FresnelIntegrals fv = fresnel(v);

  const float sin_v = checked_sin(fresnel_phase(v));
  const float sin_u = checked_sin(fresnel_phase(u));
  const float cos_u = checked_cos(fresnel_phase(u));
  const float cos_v = checked_cos(fresnel_phase(v));
  const float x1 = u * sin_v - v * sin_u;
  const float x2 = v * cos_u - u * cos_v;

  const float numerator = (fv.sine - fu.sine) * x1 + (fu.cosine - fv.cosine) * x2;
  const float denominator = squared(fu.cosine - fv.cosine) + squared(fv.sine - fu.sine);
  return h_radius * (1.0f + numerator / denominator);
}

float e_plane_phase_centre(float lambda, float height, float e_radius) {
  const float r = checked_sqrt(lambda * e_radius / 2.0f);
  const float w = height / (2.0f * r);
  const FresnelIntegrals fw = fresnel(w);
  const float cos_w = checked_cos(fresnel_phase(w));
  const float sin_w = checked_sin(fresnel_phase(w));
  return e_radius * (1.0f - w * (fw.cosine * cos_w + fw.sine * sin_w) / (squared(fw.cosine) + squared(fw.sine)));
}

}  // namespace

PhaseCentres horn_phase_centres(float frequency_ghz, const Horn& horn) {
  const float lambda = wavelength_inches(frequency_ghz);
  const float h_plane = h_plane_phase_centre(lambda, horn.width, horn.h_radius);
  const float e_plane = e_plane_phase_centre(lambda, horn.height, horn.e_radius);
  return {e_plane, h_plane};
}

void HRNPC(const float& F, const float& A, const float& B, const float& lE, const float& lH, float& PE, float& PH) {
  const PhaseCentres centres = horn_phase_centres(F, {A, B, lE, lH});
  PH = centres.h_plane;
  PE = centres.e_plane;
}

}  // namespace kalven
