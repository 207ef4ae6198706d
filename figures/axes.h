// Rectangular axes: ticks fitted to the room on the page, grid, frame, tick
// labels and titles, data series, and marked levels.
#pragma once

#include <cairo.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "figures/series.h"
#include "figures/style.h"
#include "figures/ticks.h"
#include "figures/transform.h"

namespace kalven::figures {

enum class AxisKind { linear, angle_deg };
enum class AxisDirection { horizontal, vertical };

// Nice ticks over `data` on an axis `length_pt` long: about one every 36 pt
// (28 pt up a vertical axis), thinned until neighbouring labels keep clear of
// each other. Angles take the protractor steps of angle_scale.
TickScale fit_ticks(cairo_t* cr, Range data, AxisKind kind, AxisDirection direction, double length_pt);

// Axis titles with their units, e.g. "Frequency (GHz)"; an empty title is not drawn.
struct AxisTitles {
  std::string x;
  std::string y;
};

// An axis title as the lines it is written in along an axis `length_pt`
// long: one line where it fits, else two, broken at the space nearest its
// middle; none for an empty title.
std::vector<std::string> axis_title_lines(cairo_t* cr, std::string_view title, double length_pt);

// Room, pt, left of a plot area `plot_height_pt` high for the y tick labels
// and the title's lines.
double y_axis_room(cairo_t* cr, const TickScale& y_ticks, std::string_view title, double plot_height_pt);
// Room, pt, below the plot area for the x tick labels and title.
double x_axis_room(cairo_t* cr, bool has_tick_labels, bool has_title);

// Light grid lines at every tick, beneath the data.
void draw_grid(cairo_t* cr, const AxesTransform& transform, const TickScale& x_ticks, const TickScale& y_ticks);

// Frame, outward ticks on the left and bottom, their labels (x labels only
// when x_tick_labels) and the axis titles, all outside the plot area; the y
// title in two lines where one would run past the plot area's height.
void draw_axes(cairo_t* cr, const AxesTransform& transform, const TickScale& x_ticks, const TickScale& y_ticks,
               const AxisTitles& titles, bool x_tick_labels);

// Strokes a series in its style, clipped to the plot area, with a marker on
// a lone point; one DrawnPath per run of finite points, labelled with the
// series label.
std::vector<DrawnPath> draw_series(cairo_t* cr, const AxesTransform& transform, const Series& series,
                                   const LineStyle& style);

// A filled marker of the style's shape and colour centred on a page point.
void draw_marker(cairo_t* cr, Point centre, const LineStyle& style);

// A dashed horizontal line across the plot area at data level y, its label
// just right of the plot area (in the room level_label_room gives).
DrawnPath draw_level_mark(cairo_t* cr, const AxesTransform& transform, double level, std::string_view label);
double level_label_room(cairo_t* cr, std::span<const std::string> labels);

}  // namespace kalven::figures
