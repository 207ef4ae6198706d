/*
 * Turns a band of frequencies into table rows: the point count bounds the loop, and each row is
 * filled by running the parts over it in turn. The parts write separate fields and share only the
 * row's frequency, which must be set before the first of them runs. A negative count simply yields
 * no rows.
 */
#include "analysis/frequency_response.h"

#include <cmath>

#include "analysis/beamwidth.h"
#include "core/checked_math.h"
#include "core/decibels.h"
#include "analysis/horn_gain.h"
#include "analysis/phase_centre.h"

namespace kalven {
namespace {

// Added to the step count so that a stop within 0.6 step of a point ends the band there.
constexpr float kPointCountRounding = 1.4f;
// 2^31: counts from here on are beyond the integer range.
constexpr float kIntegerRangeLimit = 2147483648.0f;

}  // namespace

int32_t band_point_count(const Band& band) {
  // From 8 to 12 GHz by 0.5 this is 8 + 1.4 = 9.4, cut to 9 points.
  const float count = (band.stop_ghz - band.start_ghz) / band.step_ghz + kPointCountRounding;
  // The negated comparison also catches NaN, as from 0/0 with a zero step; converting NaN or an
  // out-of-range value to an integer would be undefined.
  if (!(std::fabs(count) < kIntegerRangeLimit)) return 0;
  return static_cast<int32_t>(count);
}
std::vector<ResponseRow> sweep_band(const Horn& horn, const Band& band) {
  return throwing_math_errors("sweep_band", [&] {
    std::vector<ResponseRow> rows;
    for_each_response(horn, band, [&](const ResponseRow& row) { rows.push_back(row); });
    return rows;
  });
}

void compute_response_part(ResponsePart part, const Horn& horn, ResponseRow& row) {
  const float frequency_ghz = row.frequency_ghz;
  switch (part) {
    case ResponsePart::beamwidths: {
      const Beamwidths beamwidths = horn_beamwidths(frequency_ghz, horn);
      row.e_3db = beamwidths.e_3db;
      row.h_3db = beamwidths.h_3db;
      row.e_10db = beamwidths.e_10db;
      row.h_10db = beamwidths.h_10db;
      return;
    }
    case ResponsePart::gain:
      row.gain_db = power_ratio_to_db(horn_gain(frequency_ghz, horn));
      return;
    case ResponsePart::phase_centres: {
      const PhaseCentres centres = horn_phase_centres(frequency_ghz, horn);
      row.e_phase_centre = centres.e_plane;
      row.h_phase_centre = centres.h_plane;
      return;
    }
  }
}

ResponseRow response_at(float frequency_ghz, const Horn& horn) {
  ResponseRow row{};
  row.frequency_ghz = frequency_ghz;
  for (const ResponsePart part : kResponseParts) compute_response_part(part, horn, row);
  return row;
}

}  // namespace kalven
