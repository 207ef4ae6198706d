/*
 * Chooses tick scales by measuring their labels, works out the room that labels and titles take
 * around a plot area, and draws axes, series and level marks there with cairo. The tick scales
 * from fit_ticks feed both the room functions and the drawing functions, so a layout should pass
 * the same scales, titles and plot height to both. The drawing functions change colour, width,
 * dash or clip between cairo_save and cairo_restore, so those settings do not leak from one to the
 * next. Series and level marks also return the page points they drew.
 */
#include "figures/axes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "figures/text.h"

namespace kalven::figures {

namespace {

// Wanted distance between ticks, pt, along a horizontal and a vertical axis:
// the starting density that fit_ticks thins until the labels fit.
constexpr double kHorizontalTickSpacingPt = 36.0;
constexpr double kVerticalTickSpacingPt = 28.0;
// Clear space between neighbouring tick labels, pt.
constexpr double kLabelClearancePt = 10.0;

TickScale scale_for(Range data, AxisKind kind, int target_ticks) {
  return kind == AxisKind::linear ? nice_scale(data, target_ticks) : angle_scale(data, target_ticks);
}

// Whether neighbouring labels of the scale keep clear of each other.
bool labels_fit(cairo_t* cr, const TickScale& ticks, AxisDirection direction, double length_pt) {
  // The axis length is shared among the gaps, one fewer than the ticks, which takes the ticks as
  // evenly spaced from end to end. Five ticks on 200 pt stand 50 pt apart, so with the 10 pt
  // clearance horizontal labels may be up to 40 pt wide. On a vertical axis labels stack, so 1.5
  // times their height counts instead of their width.
  const auto values = ticks.values();
  const double interval_pt = length_pt / static_cast<double>(values.size() - 1);
  double needed = 0.0;
  for (const double value : values) {
    const Size size = text_size(cr, FontRole::tick_label, tick_label(value, ticks.decimals));
    needed = std::max(needed, direction == AxisDirection::horizontal ? size.width : 1.5 * size.height);
  }
  return interval_pt >= needed + kLabelClearancePt;
}

// Uses the colour, width and dash already set on the context. cairo_stroke clears the path, so one
// line does not carry over into the next.
void stroke_line(cairo_t* cr, Point from, Point to) {
  cairo_move_to(cr, from.x, from.y);
  cairo_line_to(cr, to.x, to.y);
  cairo_stroke(cr);
}

double widest_tick_label(cairo_t* cr, const TickScale& ticks) {
  double widest = 0.0;
  for (const double value : ticks.values())
    widest = std::max(widest, text_size(cr, FontRole::tick_label, tick_label(value, ticks.decimals)).width);
  return widest;
}

// A dash count of 0 makes cairo draw a solid line.
void set_dash(cairo_t* cr, const LineStyle& style) {
  cairo_set_dash(cr, style.dash_pt.data(), static_cast<int>(style.dash_count), 0.0);
}

}  // namespace

TickScale fit_ticks(cairo_t* cr, Range data, AxisKind kind, AxisDirection direction, double length_pt) {
  const double spacing =
      direction == AxisDirection::horizontal ? kHorizontalTickSpacingPt : kVerticalTickSpacingPt;
  // A 180 pt horizontal axis starts at 180 / 36 = 5 ticks and tries 5, 4 and 3 in turn. A short
  // axis starts at 2 and skips the loop.
  for (int target = std::max(2, static_cast<int>(length_pt / spacing)); target > 2; --target) {
    const TickScale ticks = scale_for(data, kind, target);
    if (labels_fit(cr, ticks, direction, length_pt)) return ticks;
  }
  // The last resort is returned without measuring, so on a very short axis its labels may stand
  // closer than the clearance.
  return scale_for(data, kind, 2);
}

std::vector<std::string> axis_title_lines(cairo_t* cr, std::string_view title, double length_pt) {
  if (title.empty()) return {};
  if (text_size(cr, FontRole::axis_title, title).width <= length_pt) return {std::string(title)};
  std::size_t best = std::string_view::npos;
  for (std::size_t at = title.find(' '); at != std::string_view::npos; at = title.find(' ', at + 1)) {
    // Distance from the middle is counted in bytes of the string, not in drawn width. "Realised
    // gain (dBi)" has 19 bytes and spaces at 8 and 13; 8 is nearer to 9.5, so it splits into
    // "Realised" and "gain (dBi)". On a tie the earlier space stays, because the comparison is
    // strict.
    const auto off_middle = [&](std::size_t i) { return std::abs(static_cast<double>(i) - title.size() / 2.0); };
    if (best == std::string_view::npos || off_middle(at) < off_middle(best)) best = at;
  }
  // With no space to break at, the title stays on one line although it is longer than the axis.
  if (best == std::string_view::npos) return {std::string(title)};
  return {std::string(title.substr(0, best)), std::string(title.substr(best + 1))};
}

// The title is written upwards, so it is the plot's height that decides whether it takes one line
// or two. "Ag" stands in for a line's height, having both a tall letter and a descender. draw_axes
// starts the title from this same sum.
double y_axis_room(cairo_t* cr, const TickScale& y_ticks, std::string_view title, double plot_height_pt) {
  const double labels = kTickLengthPt + kTextGapPt + widest_tick_label(cr, y_ticks);
  const auto lines = static_cast<double>(axis_title_lines(cr, title, plot_height_pt).size());
  return lines > 0.0 ? labels + kTextGapPt + lines * text_size(cr, FontRole::axis_title, "Ag").height : labels;
}

// The tick length counts even without labels or title, since the ticks are drawn regardless.
double x_axis_room(cairo_t* cr, bool has_tick_labels, bool has_title) {
  double room = kTickLengthPt;
  if (has_tick_labels) room += kTextGapPt + text_size(cr, FontRole::tick_label, "0").height;
  if (has_title) room += kTextGapPt + text_size(cr, FontRole::axis_title, "Ag").height;
  return room;
}

void draw_grid(cairo_t* cr, const AxesTransform& transform, const TickScale& x_ticks, const TickScale& y_ticks) {
  const Rect& area = transform.plot_area;
  cairo_save(cr);
  set_colour(cr, kGridInk);
  cairo_set_line_width(cr, kGridLineWidthPt);
  for (const double x : x_ticks.values()) {
    const double at = transform.x_to_device(x);
    stroke_line(cr, {at, area.y}, {at, area.bottom()});
  }
  for (const double y : y_ticks.values()) {
    const double at = transform.y_to_device(y);
    stroke_line(cr, {area.x, at}, {area.right(), at});
  }
  cairo_restore(cr);
}

void draw_axes(cairo_t* cr, const AxesTransform& transform, const TickScale& x_ticks, const TickScale& y_ticks,
               const AxisTitles& titles, bool x_tick_labels) {
  const Rect& area = transform.plot_area;
  cairo_save(cr);
  set_colour(cr, kInk);
  cairo_set_line_width(cr, kFrameLineWidthPt);
  cairo_rectangle(cr, area.x, area.y, area.width, area.height);
  cairo_stroke(cr);

  for (const double x : x_ticks.values()) {
    const double at = transform.x_to_device(x);
    stroke_line(cr, {at, area.bottom()}, {at, area.bottom() + kTickLengthPt});
    if (x_tick_labels)
      draw_text(cr, FontRole::tick_label, tick_label(x, x_ticks.decimals),
                {at, area.bottom() + kTickLengthPt + kTextGapPt}, Anchor::top);
  }
  for (const double y : y_ticks.values()) {
    const double at = transform.y_to_device(y);
    stroke_line(cr, {area.x - kTickLengthPt, at}, {area.x, at});
    draw_text(cr, FontRole::tick_label, tick_label(y, y_ticks.decimals), {area.x - kTickLengthPt - kTextGapPt, at},
              Anchor::right);
  }

  if (!titles.x.empty()) {
    // The title hangs by its bottom edge from the outer limit of the room, so x_tick_labels must
    // match what the layout gave x_axis_room, or the title misses the space kept for it.
    const double below = area.bottom() + x_axis_room(cr, x_tick_labels, true);
    draw_text(cr, FontRole::axis_title, titles.x, {area.centre().x, below}, Anchor::bottom);
  }
  // Starts at the outer edge of the room and steps towards the plot, so the title's first line is
  // the leftmost.
  double left = area.x - y_axis_room(cr, y_ticks, titles.y, area.height);
  for (const std::string& line : axis_title_lines(cr, titles.y, area.height)) {
    // Turned a quarter anticlockwise, to read upwards; its baseline side faces the plot.
    draw_text(cr, FontRole::axis_title, line, {left, area.centre().y}, Anchor::top, -90.0);
    // After the quarter turn a line's height runs across the page, so it is added to x.
    left += text_size(cr, FontRole::axis_title, line).height;
  }
  cairo_restore(cr);
}

std::vector<DrawnPath> draw_series(cairo_t* cr, const AxesTransform& transform, const Series& series,
                                   const LineStyle& style) {
  std::vector<DrawnPath> drawn;
  cairo_save(cr);
  const Rect& area = transform.plot_area;
  // The clip lasts until cairo_restore and covers the lone-point marker too, so a marker on the
  // frame loses its outer part. It limits only the ink: the returned points are recorded as the
  // transform gives them.
  cairo_rectangle(cr, area.x, area.y, area.width, area.height);
  cairo_clip(cr);
  set_colour(cr, style.colour);
  set_dash(cr, style);
  cairo_set_line_width(cr, kSeriesLineWidthPt);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Each run is a path of its own, so a gap in the data stays a gap in the line. front() below
  // relies on runs holding at least one point.
  for (const auto run : finite_runs(series.points)) {
    DrawnPath path{series.label, {}};
    for (const Point p : run) path.device_points.push_back(transform.to_device(p));
    cairo_move_to(cr, path.device_points.front().x, path.device_points.front().y);
    for (const Point p : path.device_points) cairo_line_to(cr, p.x, p.y);
    cairo_stroke(cr);
    // A lone point (a sweep of one frequency, or one between gaps) makes no line: mark it.
    if (path.device_points.size() == 1) draw_marker(cr, path.device_points.front(), style);
    // The path is moved away here, so the stroke and the marker have to come first.
    drawn.push_back(std::move(path));
  }
  cairo_restore(cr);
  return drawn;
}

void draw_marker(cairo_t* cr, Point centre, const LineStyle& style) {
  constexpr double half = kMarkerSizePt / 2.0;
  cairo_save(cr);
  // cairo_save does not cover the path, and cairo_arc would join a leftover current point to the
  // circle with a line.
  cairo_new_path(cr);
  // draw_series calls this with the series' dash still set, which would otherwise break up the
  // rim.
  cairo_set_dash(cr, nullptr, 0, 0.0);
  switch (style.marker) {
    case MarkerShape::circle:
      cairo_arc(cr, centre.x, centre.y, half, 0.0, 2.0 * std::numbers::pi);
      break;
    case MarkerShape::square:
      cairo_rectangle(cr, centre.x - half * 0.9, centre.y - half * 0.9, kMarkerSizePt * 0.9, kMarkerSizePt * 0.9);
      break;
    case MarkerShape::triangle:
      // Page y grows downwards, so the apex lies at 1.15 half above the centre and the base at
      // 0.75 half below it.
      cairo_move_to(cr, centre.x, centre.y - half * 1.15);
      cairo_line_to(cr, centre.x + half, centre.y + half * 0.75);
      cairo_line_to(cr, centre.x - half, centre.y + half * 0.75);
      cairo_close_path(cr);
      break;
    case MarkerShape::diamond:
      cairo_move_to(cr, centre.x, centre.y - half * 1.2);
      cairo_line_to(cr, centre.x + half, centre.y);
      cairo_line_to(cr, centre.x, centre.y + half * 1.2);
      cairo_line_to(cr, centre.x - half, centre.y);
      cairo_close_path(cr);
      break;
  }
  set_colour(cr, style.colour);
  // Preserving the path lets the rim follow the same outline; a plain cairo_fill would clear it
  // before the stroke.
  cairo_fill_preserve(cr);
  // A dark rim keeps pale markers visible in grey print.
  set_colour(cr, kInk);
  cairo_set_line_width(cr, kThinLineWidthPt);
  cairo_stroke(cr);
  cairo_restore(cr);
}

DrawnPath draw_level_mark(cairo_t* cr, const AxesTransform& transform, double level, std::string_view label) {
  const Rect& area = transform.plot_area;
  const double at = transform.y_to_device(level);
  DrawnPath path{std::string(label), {{area.x, at}, {area.right(), at}}};
  cairo_save(cr);
  set_colour(cr, kLevelInk);
  cairo_set_line_width(cr, kLevelLineWidthPt);
  cairo_set_dash(cr, kLevelDashPt.data(), static_cast<int>(kLevelDashPt.size()), 0.0);
  stroke_line(cr, path.device_points.front(), path.device_points.back());
  cairo_restore(cr);
  // Drawn after the restore, so the level line's colour and dash do not carry over to the label.
  draw_text(cr, FontRole::tick_label, label, {area.right() + kTextGapPt, at}, Anchor::left);
  return path;
}

double level_label_room(cairo_t* cr, std::span<const std::string> labels) {
  double widest = 0.0;
  for (const auto& label : labels) widest = std::max(widest, text_size(cr, FontRole::tick_label, label).width);
  // The gap is the one draw_level_mark leaves before its label; with no labels, or only zero-width
  // ones, no room is taken at all.
  return widest > 0.0 ? kTextGapPt + widest : 0.0;
}

}  // namespace kalven::figures
