// The flat flange plate at a horn's throat: a rectangular plate centred on
// the axis, the guide opening a x b through it and bolt holes on a pitch
// rectangle: four at its corners, or eight with the middles of its sides.
#pragma once

#include <vector>

#include "fabrication/horn_dimensions.h"

namespace kalven::fabrication {

struct FlangePlate {
  double width_mm;          // along the guide's broad side
  double height_mm;         // along the guide's narrow side
  double thickness_mm;      // along the axis
  double hole_diameter_mm;  // through holes for the bolts
  double hole_pitch_x_mm;   // hole centre to hole centre along the broad side
  double hole_pitch_y_mm;   // hole centre to hole centre along the narrow side
  int hole_count = 4;       // 4: the pitch rectangle's corners; 8: its corners and the middles of its sides
};

inline constexpr int kBoltHoleCount = 4;  // the design rule's count

// The hole centres, mm, in the plate's frame (origin on the axis): corners
// first, counter-clockwise from (+x, +y), then the side middles.
std::vector<Point2> bolt_hole_centres(const FlangePlate& flange);

// Sides of the polygon that stands for a bolt hole, in the mesh and in the
// OpenSCAD source alike ($fn), so that both describe the same solid.
inline constexpr int kBoltHoleSegments = 32;

// A plate derived from the guide by this design rule; it is not a standard
// waveguide flange, and its holes are to be matched to the flange it meets:
//  - hole diameter d = 0.3 b, rounded to 0.1 mm, at least 2 mm;
//  - a band 3 d wide around the horn's outer throat outline (a + 2 w) by
//    (b + 2 w), w the wall (or sheet) thickness, makes the plate;
//  - a hole at the middle of each corner of that band, so every hole is 1.5 d
//    from the plate's edges and from the horn's outer wall:
//    pitch (a + 2 w + 3 d) by (b + 2 w + 3 d);
//  - thickness max(3 mm, 2 w).
FlangePlate default_flange(double guide_width_mm, double guide_height_mm, double wall_mm);

// Throws std::invalid_argument unless every size is positive and finite, the
// count is 4 or 8, and each bolt hole lies inside the plate and clear of the
// horn's outer throat outline (a + 2 w) by (b + 2 w), which holds the guide
// opening: a corner hole beyond it in both directions, a side hole beyond it
// in one and within its span in the other, as the plate's mesh needs.
void check_flange(const FlangePlate& flange, const HornDimensions& horn, double wall_mm);

}  // namespace kalven::fabrication
