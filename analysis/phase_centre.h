// Phase-centre positions of a pyramidal horn in its principal planes.
#pragma once

#include "analysis/horn.h"

namespace kalven {

// Distances from the aperture plane back towards the apex, inches.
struct PhaseCentres {
  float e_plane;
  float h_plane;
};

PhaseCentres horn_phase_centres(float frequency_ghz, const Horn& horn);

// By-reference form: (F, A, B, lE, lH) in, (PE, PH) out.
void HRNPC(const float& F, const float& A, const float& B, const float& lE, const float& lH, float& PE, float& PH);

}  // namespace kalven
