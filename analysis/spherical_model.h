// The spherical-front model: the classical aperture field with the exact
// phase of a wave from each principal plane's apex.
#pragma once

#include <vector>

#include "analysis/horn.h"
#include "analysis/model_response.h"
#include "analysis/radiation_pattern.h"
#include "analysis/separable_aperture.h"

namespace kalven {

// The model's aperture field at a frequency in GHz.
SeparableAperture spherical_aperture(float frequency_ghz, const Horn& horn);

// Boresight directivity and beamwidths at a frequency in GHz.
ModelResponse spherical_response(float frequency_ghz, const Horn& horn);

// The cut of one principal plane, as pattern_cut gives the classical one.
std::vector<PatternPoint> spherical_cut(float frequency_ghz, const Horn& horn, PatternPlane plane,
                                        AngleRange range = {});

}  // namespace kalven
