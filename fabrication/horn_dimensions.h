// The inside dimensions of a pyramidal horn as the fabrication outputs take
// them, and the small value types their geometry is built from.
#pragma once

#include "figures/geometry.h"

namespace kalven::fabrication {

// A point on a flat sheet, mm: figures' point type.
using Point2 = figures::Point;

// A point in the horn's frame, mm: x along the guide's broad side, y along its
// narrow side, z along the axis from the throat plane towards the aperture.
struct Point3 {
  double x;
  double y;
  double z;
};

// Inside dimensions of a pyramidal horn, all in mm.
struct HornDimensions {
  double aperture_width_mm;   // A, along the guide's broad side (H plane)
  double aperture_height_mm;  // B, along the guide's narrow side (E plane)
  double guide_width_mm;      // a, the guide's inside broad side
  double guide_height_mm;     // b, the guide's inside narrow side
  double axial_length_mm;     // L, throat plane to aperture plane along the axis
  // A straight section of the guide's inside size a x b between the flange
  // and the throat plane, mm (0: the flare starts at the flange).
  double throat_section_mm = 0.0;
};

// Throws std::invalid_argument unless every size is finite, the guide is
// positive, the aperture is at least as large as the guide in both planes,
// the axial length is positive and the throat section is not negative.
void check_dimensions(const HornDimensions& horn);

}  // namespace kalven::fabrication
