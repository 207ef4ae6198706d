/*
 * Passes a horn only if its sizes describe a real solid, throwing at the first condition that
 * fails.
 */
#include "fabrication/horn_dimensions.h"

#include <cmath>
#include <stdexcept>

namespace kalven::fabrication {

void check_dimensions(const HornDimensions& horn) {
  // Finiteness goes first because every ordered comparison with NaN is false, so a NaN size would
  // pass the tests below.
  for (const double size : {horn.aperture_width_mm, horn.aperture_height_mm, horn.guide_width_mm,
                            horn.guide_height_mm, horn.axial_length_mm}) {
    if (!std::isfinite(size)) throw std::invalid_argument("horn dimensions must be finite numbers");
  }
  if (horn.guide_width_mm <= 0.0 || horn.guide_height_mm <= 0.0) {
    throw std::invalid_argument("the guide's inside width and height must be positive");
  }
  // Equality passes: a side with aperture equal to guide simply does not flare.
  if (horn.aperture_width_mm < horn.guide_width_mm || horn.aperture_height_mm < horn.guide_height_mm) {
    throw std::invalid_argument("the aperture must be at least as large as the guide in both planes");
  }
  // Flare slopes divide by this length.
  if (horn.axial_length_mm <= 0.0) throw std::invalid_argument("the axial length must be positive");
  if (!std::isfinite(horn.throat_section_mm) || horn.throat_section_mm < 0.0) {
    throw std::invalid_argument("the throat section's length must be zero or positive");
  }
}

}  // namespace kalven::fabrication
