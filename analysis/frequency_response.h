// A horn's response at one frequency: the row of a frequency-response table.
#pragma once

#include "analysis/horn.h"

namespace kalven {

struct ResponseRow {
  float frequency_ghz;
  float gain_db;
  float e_3db, h_3db, e_10db, h_10db;    // beamwidths, degrees
  float e_phase_centre, h_phase_centre;  // inches behind the aperture
};

// Gain in dB, beamwidths and phase centres of a horn at one frequency,
// computed in this order: beamwidths, gain, phase centres.
ResponseRow response_at(float frequency_ghz, const Horn& horn);

}  // namespace kalven
