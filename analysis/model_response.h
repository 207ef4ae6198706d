// What every gain model gives for a horn at one frequency.
#pragma once

#include <optional>

namespace kalven {

// Boresight directivity and principal-plane beamwidths. A beamwidth is
// missing where its level is not reached within 90 degrees of boresight.
struct ModelResponse {
  double directivity_dbi;
  std::optional<double> e_3db_deg;
  std::optional<double> h_3db_deg;
  std::optional<double> e_10db_deg;
  std::optional<double> h_10db_deg;
};

}  // namespace kalven
