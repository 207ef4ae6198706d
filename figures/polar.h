// A polar grid in dB: level circles, angle spokes and their labels, series
// of level against angle, and marked levels.
#pragma once

#include <cairo.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "figures/placement.h"
#include "figures/series.h"
#include "figures/style.h"
#include "figures/ticks.h"
#include "figures/transform.h"

namespace kalven::figures {

// Room, pt, outside the rim for the angle labels.
double polar_label_room(cairo_t* cr);

// The angles a polar panel shows, deg: the whole circle, or a sector from
// min to max (0 up, clockwise positive).
inline constexpr Range kWholeCircleDeg = {-180.0, 180.0};
bool is_whole_circle(Range angles_deg);

// The largest polar grid over the angles that fits in `area` with `room`
// all round for the angle labels, centred in it: a sector fits by its own
// outline (the centre and the arc), so a front half-circle is twice as large
// as the whole circle in a square.
PolarTransform fitted_polar(const Rect& area, double room, Range angles_deg, Range level_db);

// The height a polar grid over the angles takes, labels' room included, when
// it fits a width (a front half-circle takes about half the width).
double fitted_polar_height(double width, double room, Range angles_deg);

// Circles (arcs over a sector) at every level tick and spokes every
// spoke_step_deg within the angles, and on a sector's two edges, beneath the
// data; the rim in ink with the angle of each spoke outside it ("0°" at the
// top, negative angles to the left).
void draw_polar_grid(cairo_t* cr, const PolarTransform& transform, const TickScale& levels, double spoke_step_deg,
                     Range angles_deg);

// The level of each circle except the centre ("−10 dB"), each just inside
// its circle, in a line along the spoke (within the angles) where they cover
// the fewest obstacles; their boxes are added to the obstacles.
void draw_polar_level_labels(cairo_t* cr, const PolarTransform& transform, const TickScale& levels,
                             Range angles_deg, Obstacles& obstacles);

// Strokes a series of (angle in deg, level in dB) through the transform;
// one DrawnPath per run of finite points.
std::vector<DrawnPath> draw_polar_series(cairo_t* cr, const PolarTransform& transform, const Series& series,
                                         const LineStyle& style);

enum class LevelLabel { written, omitted };

// A dashed circle (an arc over a sector) at a level, its label written
// (unless omitted: a grid circle's label already says it) just inside it
// where it covers the fewest obstacles; the label's box is then added to
// them. The path, labelled with the label, is the arc at 1 deg steps.
DrawnPath draw_polar_level_mark(cairo_t* cr, const PolarTransform& transform, double level_db,
                                std::string_view label, LevelLabel written, Range angles_deg, Obstacles& obstacles);

}  // namespace kalven::figures
