// On-axis gain of a pyramidal horn fed in the TE-10 mode.
#pragma once

#include "analysis/horn.h"

namespace kalven {

// Gain as a power ratio at a frequency in GHz.
float horn_gain(float frequency_ghz, const Horn& horn);

// By-reference form: (F, A, B, lE, lH); the E-plane radius comes first.
float HORN(const float& F, const float& A, const float& B, const float& lE, const float& lH);

}  // namespace kalven
