// 3 dB and 10 dB beamwidths of a pyramidal horn in its principal planes.
#pragma once

#include "analysis/horn.h"

namespace kalven {

// Full beamwidths, degrees.
struct Beamwidths {
  float e_3db;
  float h_3db;
  float e_10db;
  float h_10db;
};

Beamwidths horn_beamwidths(float frequency_ghz, const Horn& horn);

// By-reference form: (F, A, B, lH, lE) in; the H-plane radius comes first here.
void HRNBW(const float& F, const float& A, const float& B, const float& lH, const float& lE, float& e_3db,
           float& h_3db, float& e_10db, float& h_10db);

}  // namespace kalven
