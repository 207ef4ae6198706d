// The radiation-pattern figure: relative level against angle for several
// planes, once on rectangular axes and once on a polar grid, with marked
// levels and the beamwidths the caller measured.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <string>
#include <vector>

#include "figures/geometry.h"
#include "figures/series.h"
#include "figures/transform.h"
#include "figures/vector_drawing.h"

namespace kalven::figures {

// A beamwidth to show: markers where the pattern of one plane crosses a
// level, at +/- half the width about 0 deg, and a line of text.
struct BeamwidthMark {
  std::size_t plane;  // index into PatternFigure::planes
  double level_db;    // e.g. -3
  double width_deg;   // full width
  std::string text;   // as written on the figure, e.g. "E plane, 3 dB: 24.1°"
};

struct PatternFigure {
  std::string title;
  std::string angle_title;        // rectangular x axis, e.g. "Angle from boresight (deg)"
  std::string level_title;        // rectangular y axis, e.g. "Relative level (dB)"
  std::vector<Series> planes;     // x: angle, deg (0 = boresight); y: relative level, dB
  Range level_range_db = {-40.0, 0.0};
  std::vector<double> marked_levels_db;  // dashed level lines, e.g. -3 and -10
  std::vector<BeamwidthMark> beamwidths;
};

struct PatternFigureRecord {
  // Paths labelled with the plane's label, a marked level's label ("−3 dB")
  // or a beamwidth's text (its two markers' centres).
  PanelRecord rectangular;
  PolarPanelRecord polar;
  Drawing titles{};  // the figure's title as drawn, page mm (kPagePlacement)
};

// Draws the figure inside `frame` (pt): the rectangular plot on the left,
// the polar plot on the right with the legend and the beamwidth texts under
// it. Levels below the range are cut off on the rectangular plot and drawn
// at the centre of the polar one. The polar plot shows the planes' angle
// range (a sector when it is less than the whole circle); a beamwidth's
// markers appear only where its plane's curve is drawn. Throws std::invalid_argument on a level
// range that is empty or a beamwidth naming a missing plane.
PatternFigureRecord draw_pattern_figure(cairo_t* cr, const Rect& frame, const PatternFigure& figure);

}  // namespace kalven::figures
