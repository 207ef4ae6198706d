#include "figures/polar.h"

#include <cmath>
#include <numbers>

#include "figures/text.h"

namespace kalven::figures {

namespace {

// Spokes the level labels may run along, deg: halfway between 30 deg grid
// spokes, lower half first, where a beam pointing up leaves most room.
constexpr double kLabelSpokesDeg[] = {165.0, -165.0, 135.0, -135.0, 105.0, -105.0,
                                      75.0,  -75.0,  45.0,  -45.0,  15.0,  -15.0};

constexpr double kDegPerRad = 180.0 / std::numbers::pi;

// Unit vector on the page from the centre towards angle_deg (0 up, clockwise).
Point direction(double angle_deg) {
  const double rad = angle_deg / kDegPerRad;
  return {std::sin(rad), -std::cos(rad)};
}

// Which side of the given distance a box on a ray keeps to.
enum class RaySide { beyond, within };

// The box of a text whose centre lies on the ray at `angle_deg`, its nearest
// (beyond) or farthest (within) edge `distance` pt from the centre.
Rect box_on_ray(Size size, const PolarTransform& transform, double angle_deg, double distance, RaySide side) {
  const Point d = direction(angle_deg);
  const double half_extent = std::abs(d.x) * size.width / 2.0 + std::abs(d.y) * size.height / 2.0;
  const double reach = side == RaySide::beyond ? distance + half_extent : distance - half_extent;
  const Point centre{transform.centre.x + reach * d.x, transform.centre.y + reach * d.y};
  return {centre.x - size.width / 2.0, centre.y - size.height / 2.0, size.width, size.height};
}

std::string degrees_label(double angle_deg) {
  // Angles shown from -180 (exclusive) to 180 deg.
  double wrapped = std::remainder(angle_deg, 360.0);
  if (wrapped <= -180.0) wrapped += 360.0;
  return tick_label(wrapped, 0) + "\u00b0";
}

std::string level_label(double level_db, int decimals) { return tick_label(level_db, decimals) + " dB"; }

void stroke_circle(cairo_t* cr, Point centre, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, centre.x, centre.y, radius, 0.0, 2.0 * std::numbers::pi);
  cairo_stroke(cr);
}

}  // namespace

double polar_label_room(cairo_t* cr) {
  const Size widest = text_size(cr, FontRole::tick_label, "\u2212150\u00b0");
  return kTextGapPt + widest.width;
}

void draw_polar_grid(cairo_t* cr, const PolarTransform& transform, const TickScale& levels, double spoke_step_deg) {
  const Point c = transform.centre;
  cairo_save(cr);
  set_colour(cr, kGridInk);
  cairo_set_line_width(cr, kGridLineWidthPt);
  for (const double level : levels.values()) {
    const double radius = transform.radius_of(level);
    if (radius > 0.0 && level < levels.range.max) stroke_circle(cr, c, radius);
  }
  const auto spokes = static_cast<int>(std::lround(360.0 / spoke_step_deg));
  for (int i = 0; i < spokes; ++i) {
    const Point rim = transform.to_device(i * spoke_step_deg, transform.level_db.max);
    cairo_move_to(cr, c.x, c.y);
    cairo_line_to(cr, rim.x, rim.y);
    cairo_stroke(cr);
  }
  set_colour(cr, kInk);
  cairo_set_line_width(cr, kFrameLineWidthPt);
  stroke_circle(cr, c, transform.radius_pt);
  cairo_restore(cr);

  for (int i = 0; i < spokes; ++i) {
    const double angle = i * spoke_step_deg;
    const std::string label = degrees_label(angle);
    const Rect box = box_on_ray(text_size(cr, FontRole::tick_label, label), transform, angle,
                                transform.radius_pt + kTextGapPt, RaySide::beyond);
    draw_text(cr, FontRole::tick_label, label, box.centre(), Anchor::centre);
  }
}

void draw_polar_level_labels(cairo_t* cr, const PolarTransform& transform, const TickScale& levels,
                             Obstacles& obstacles) {
  std::vector<double> labelled;
  for (const double level : levels.values())
    if (transform.radius_of(level) > 0.0) labelled.push_back(level);

  std::vector<Placement> candidates;
  for (const double angle : kLabelSpokesDeg) {
    Placement boxes;
    for (const double level : labelled) {
      // Centred on the circle, where it crosses the spoke.
      const Point on_circle = transform.to_device(angle, level);
      const Size size = text_size(cr, FontRole::tick_label, level_label(level, levels.decimals));
      boxes.push_back({on_circle.x - size.width / 2.0, on_circle.y - size.height / 2.0, size.width, size.height});
    }
    candidates.push_back(std::move(boxes));
  }
  const Placement& chosen = candidates[choose_place(candidates, obstacles)];
  for (std::size_t i = 0; i < labelled.size(); ++i) {
    // Paper-white ground so that the grid circle does not strike the text through.
    cairo_save(cr);
    const Rect ground = chosen[i].grown(1.0);
    cairo_rectangle(cr, ground.x, ground.y, ground.width, ground.height);
    set_colour(cr, kPaper);
    cairo_fill(cr);
    cairo_restore(cr);
    draw_text(cr, FontRole::tick_label, level_label(labelled[i], levels.decimals), chosen[i].centre(), Anchor::centre);
    obstacles.add_box(chosen[i]);
  }
}

std::vector<DrawnPath> draw_polar_series(cairo_t* cr, const PolarTransform& transform, const Series& series,
                                         const LineStyle& style) {
  std::vector<DrawnPath> drawn;
  cairo_save(cr);
  set_colour(cr, style.colour);
  cairo_set_dash(cr, style.dash_pt.data(), static_cast<int>(style.dash_count), 0.0);
  cairo_set_line_width(cr, kSeriesLineWidthPt);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const auto run : finite_runs(series.points)) {
    DrawnPath path{series.label, {}};
    for (const Point p : run) path.device_points.push_back(transform.to_device(p.x, p.y));
    cairo_move_to(cr, path.device_points.front().x, path.device_points.front().y);
    for (const Point p : path.device_points) cairo_line_to(cr, p.x, p.y);
    cairo_stroke(cr);
    drawn.push_back(std::move(path));
  }
  cairo_restore(cr);
  return drawn;
}

DrawnPath draw_polar_level_mark(cairo_t* cr, const PolarTransform& transform, double level_db,
                                std::string_view label, LevelLabel written, Obstacles& obstacles) {
  DrawnPath path{std::string(label), {}};
  for (int degree = 0; degree <= 360; ++degree) path.device_points.push_back(transform.to_device(degree, level_db));
  cairo_save(cr);
  set_colour(cr, kLevelInk);
  cairo_set_line_width(cr, kLevelLineWidthPt);
  cairo_set_dash(cr, kLevelDashPt.data(), static_cast<int>(kLevelDashPt.size()), 0.0);
  cairo_move_to(cr, path.device_points.front().x, path.device_points.front().y);
  for (const Point p : path.device_points) cairo_line_to(cr, p.x, p.y);
  cairo_stroke(cr);
  cairo_restore(cr);

  if (written == LevelLabel::omitted) return path;
  // Just inside the circle, on one of the label spokes.
  const Size size = text_size(cr, FontRole::tick_label, label);
  std::vector<Placement> candidates;
  for (const double angle : kLabelSpokesDeg)
    candidates.push_back(
        {box_on_ray(size, transform, angle, transform.radius_of(level_db) - kTextGapPt, RaySide::within)});
  const Rect chosen = candidates[choose_place(candidates, obstacles)].front();
  draw_text(cr, FontRole::tick_label, label, chosen.centre(), Anchor::centre);
  obstacles.add_box(chosen);
  return path;
}

}  // namespace kalven::figures
