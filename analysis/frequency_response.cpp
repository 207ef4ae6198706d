#include "analysis/frequency_response.h"

#include "analysis/beamwidth.h"
#include "analysis/checked_math.h"
#include "analysis/horn_gain.h"
#include "analysis/phase_centre.h"

namespace kalven {
namespace {

// 10 / ln 10, the nearest single-precision value: power ratio to dB via ln.
constexpr float kDbPerNeper = 4.3429446f;

}  // namespace

ResponseRow response_at(float frequency_ghz, const Horn& horn) {
  ResponseRow row{};
  row.frequency_ghz = frequency_ghz;
  const Beamwidths beamwidths = horn_beamwidths(frequency_ghz, horn);
  row.e_3db = beamwidths.e_3db;
  row.h_3db = beamwidths.h_3db;
  row.e_10db = beamwidths.e_10db;
  row.h_10db = beamwidths.h_10db;
  row.gain_db = kDbPerNeper * checked_log(horn_gain(frequency_ghz, horn));
  const PhaseCentres centres = horn_phase_centres(frequency_ghz, horn);
  row.e_phase_centre = centres.e_plane;
  row.h_phase_centre = centres.h_plane;
  return row;
}

}  // namespace kalven
