// The four side walls of a pyramidal horn as flat panels to cut from sheet,
// and the fold back into the horn's frame that proves they close up.
//
// Panel coordinates (mm): x across the panel, centred on its centre line; y
// up the centre line from the throat edge (y = 0) to the aperture edge. A
// panel is seen from outside the horn, so a counter-clockwise outline on the
// sheet is counter-clockwise seen from outside.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "fabrication/horn_dimensions.h"

namespace kalven::fabrication {

// The walls named as seen looking into the aperture with the guide's broad
// side horizontal. Top and bottom join the edges a and A (they flare in the
// E plane); left and right join b and B (they flare in the H plane).
enum class Wall { top, bottom, left, right };
inline constexpr std::array<Wall, 4> kWalls{Wall::top, Wall::bottom, Wall::left, Wall::right};

// "TOP", "BOTTOM", "LEFT", "RIGHT": the names printed on the panels.
std::string_view wall_name(Wall wall);

// The true shape of a wall's inside face: an isosceles trapezoid.
struct WallFace {
  double throat_edge_mm;    // a for top and bottom, b for left and right
  double aperture_edge_mm;  // A for top and bottom, B for left and right
  // Slant length between the two parallel edges along the centre line:
  // sqrt(L^2 + ((B - b) / 2)^2) for top and bottom, sqrt(L^2 + ((A - a) / 2)^2)
  // for left and right.
  double height_mm;
};

WallFace wall_face(const HornDimensions& horn, Wall wall);

// The wall that a panel's edge on its +x side (positive = true) or -x side meets.
Wall neighbour(Wall wall, bool positive_side);

// Places a point given in a wall's panel coordinates on the plane of that
// wall's flared inside face, in the horn's frame (throat plane z = 0, axis
// on x = y = 0); for the flare only (y >= 0), not a throat section's wall.
Point3 fold_into_3d(const HornDimensions& horn, Wall wall, Point2 panel_point);

// Width by which top and bottom grow beyond each slanted edge so as to lap
// over the edges of left and right walls cut from sheet of the given
// thickness: T / sin(psi), psi the angle between the two walls' planes. The
// widened edge then lies on the outer face of the wall it laps over. mm.
double lap_width_mm(const HornDimensions& horn, double sheet_thickness_mm);

// Greatest depth of a glue or solder tab, mm; a tab is never deeper than a
// quarter of its edge, and its ends are cut back at 45 degrees.
inline constexpr double kTabDepthMm = 8.0;

struct PanelOptions {
  double sheet_thickness_mm = 0.0;  // T: 0 for card or foil, where the inside sizes are the cut sizes
  bool tabs = false;                // glue/solder tabs on the throat edges and on top and bottom's slanted edges
};

struct Segment {
  Point2 from;
  Point2 to;
};

// One panel ready to cut, in its panel coordinates.
struct FlatPanel {
  Wall wall;
  WallFace face;                    // inside face: the sizes a builder measures
  double lap_width_mm;              // growth beyond each slanted edge; 0 for walls cut at inside size
  double throat_section_mm;         // the straight section's wall below the throat edge (y < 0)
  std::vector<Point2> outline;      // cut outline, counter-clockwise, closing back on its first point
  std::vector<Segment> fold_lines;  // where tabs fold, and where the straight section bends to the flare
};

// The four panels in the order of kWalls. The inside sizes are kept: left and
// right are cut at their inside faces; top and bottom grow by lap_width_mm on
// each slanted edge to lap over them. A horn with a straight throat section
// extends every panel below its throat edge by the section's length, as wide
// as the throat edge (top and bottom wider by the sheet thickness each side,
// to lap over left and right, which meet them square there), with a fold line
// along the throat edge where the wall bends from the section to the flare.
// With tabs, every foot edge (the section's, or the throat edge) carries a
// tab that folds outward onto the flange (or the guide's flange), and the
// slanted edges of top and bottom carry tabs that fold down onto the outer
// faces of left and right. Throws std::invalid_argument for a horn that
// check_dimensions refuses or a negative or non-finite thickness.
std::vector<FlatPanel> flat_panels(const HornDimensions& horn, const PanelOptions& options);

}  // namespace kalven::fabrication
