/*
 * Solves the right triangles formed by a horn's axis, its wall and half the aperture, using
 * similar triangles to pass between the full flare out to the apex and the part cut off at the
 * guide.
 */
#include "analysis/flare.h"

#include <cmath>

#include "core/checked_math.h"
#include "core/constants.h"

namespace kalven {
namespace {

constexpr float kHalvesSquared = 4.0f;  // (x / 2)^2 = x^2 / 4

}  // namespace

float flare_axial_length(float radius, float aperture, float guide) {
  return checked_sqrt(squared(radius) - squared(aperture) / kHalvesSquared) * (aperture - guide) / aperture;
}

double apex_distance(double radius, double aperture) {
  const double half = aperture / 2.0;
  return checked_sqrt(radius * radius - half * half);
}

// Undoes flare_axial_length: length 2, aperture 6 and guide 3 give a wall of sqrt(4 + 2.25) = 2.5,
// scaled by 6/3 to 5.
float fitted_slant_radius(float axial_length, float aperture, float guide) {
  return checked_sqrt(squared(axial_length) + squared(aperture - guide) / kHalvesSquared) * aperture /
         (aperture - guide);
}

float flare_half_angle_deg(float radius, float aperture) {
  constexpr float kDegreesPerRadian = 57.29578f;  // 180 / pi
  return std::asin(aperture / (2.0f * radius)) * kDegreesPerRadian;
}

float sidewall_length(float radius, float aperture, float guide) { return (aperture - guide) * radius / aperture; }

}  // namespace kalven
