// A horn's response at one frequency: the row of a frequency-response table.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/horn.h"
#include "core/checked_math.h"

namespace kalven {

struct ResponseRow {
  float frequency_ghz;
  float gain_db;
  float e_3db, h_3db, e_10db, h_10db;    // beamwidths, degrees
  float e_phase_centre, h_phase_centre;  // inches behind the aperture
};

// The three computations that fill a row, in the order response_at runs
// them. Each stands alone, so a caller can keep the others when one meets a
// math error.
enum class ResponsePart { beamwidths, gain, phase_centres };
inline constexpr std::array<ResponsePart, 3> kResponseParts = {ResponsePart::beamwidths, ResponsePart::gain,
                                                               ResponsePart::phase_centres};

// Fills the fields of `row` that `part` computes, at the row's frequency.
void compute_response_part(ResponsePart part, const Horn& horn, ResponseRow& row);

// Gain in dB, beamwidths and phase centres of a horn at one frequency,
// computed in this order: beamwidths, gain, phase centres.
ResponseRow response_at(float frequency_ghz, const Horn& horn);

// A band of frequencies, GHz: from start by step to about stop.
struct Band {
  float start_ghz;
  float stop_ghz;
  float step_ghz;
};

// Number of points of a band: trunc((stop - start) / step + 1.4), so the
// last point lies at most 0.4 step beyond stop. None when that is not a
// finite number within the integer range; negative for a band that runs
// against its step.
int32_t band_point_count(const Band& band);

// Frequency of point n, counted from 0: start + n step.
inline float band_frequency(const Band& band, int32_t n) {
  return band.start_ghz + static_cast<float>(n) * band.step_ghz;
}

// The sweep for a library caller: every row of the band, or the first math
// error thrown as a MathDomainError naming sweep_band.
std::vector<ResponseRow> sweep_band(const Horn& horn, const Band& band);

// The sweep: the response at every point of the band in order, each handed
// to `visit` as soon as it is computed.
template <typename Visit>
void for_each_response(const Horn& horn, const Band& band, Visit&& visit) {
  const int32_t points = band_point_count(band);
  for (int32_t n = 0; n < points; ++n) visit(response_at(band_frequency(band, n), horn));
}

}  // namespace kalven
