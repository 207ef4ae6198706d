// The horn seen from above (its H-plane flare, across the guide's broad
// side) and from the side (its E-plane flare): the outline of its inside in
// that view, for a to-scale drawing.
#pragma once

#include <vector>

#include "fabrication/horn_dimensions.h"

namespace kalven::fabrication {

enum class HornView { top, side };

// In mm: x along the axis from the throat plane (x = 0) to the aperture
// (x = L), y across, centred on the axis.
struct HornViewOutline {
  std::vector<Point2> flare;    // closed: throat and aperture edges, joined by the walls
  std::vector<Point2> section;  // closed: the straight throat section, flange face to throat; empty without one
  // Open: the two walls of the feed guide behind the flange face (or the
  // throat), a quarter of L or half its broad side of it, its far end open.
  std::vector<std::vector<Point2>> feed;
  double aperture_mm;         // A (top) or B (side)
  double guide_mm;            // a or b
  double length_mm;           // L
  double wall_mm;             // the flaring wall seen edge-on, throat to aperture (wall_face's height)
};

HornViewOutline horn_view_outline(const HornDimensions& horn, HornView view);

}  // namespace kalven::fabrication
