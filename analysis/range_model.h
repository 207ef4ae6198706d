// The finite-range model: the gain and patterns that a small receiving
// antenna at a distance R from the aperture measures.
#pragma once

#include <vector>

#include "analysis/horn.h"
#include "analysis/model_response.h"
#include "analysis/radiation_pattern.h"
#include "analysis/separable_aperture.h"

namespace kalven {

// The model's aperture field at a frequency in GHz and a range in inches
// (infinity for the far field).
SeparableAperture range_aperture(float frequency_ghz, const Horn& horn, double range_inches);

// The H-plane line of the classical aperture field in double precision, its
// quadratic front as an infinitely distant antenna sees it.
LineAperture quadratic_front_h_plane(float frequency_ghz, const Horn& horn);

// Boresight gain and beamwidths at a frequency in GHz and range in inches.
ModelResponse range_response(float frequency_ghz, const Horn& horn, double range_inches);

// The cut of one principal plane on a circle of radius R about the aperture.
std::vector<PatternPoint> range_cut(float frequency_ghz, const Horn& horn, double range_inches, PatternPlane plane,
                                    AngleRange range = {});

// The far-field distance 2 D^2 / lambda of the horn, D the aperture's diagonal, inches.
double far_field_distance(float frequency_ghz, const Horn& horn);

}  // namespace kalven
