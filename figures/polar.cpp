#include "figures/polar.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "figures/text.h"

namespace kalven::figures {

namespace {

// Spokes the level labels may run along, deg: halfway between 30 deg grid
// spokes, lower half first, where a beam pointing up leaves most room.
constexpr double kLabelSpokesDeg[] = {165.0, -165.0, 135.0, -135.0, 105.0, -105.0,
                                      75.0,  -75.0,  45.0,  -45.0,  15.0,  -15.0};

constexpr double kLabelInsetPt = 2.0;  // between a circle and the labels just inside it
constexpr double kSectorEdgeInsetDeg = 5.0;  // label spokes this far inside a sector's edges
constexpr int kLabelOverlapHits = 1000;       // two level labels that overlap weigh as this many obstacles hit

// Unit vector on the page from the centre towards angle_deg (0 up, clockwise).
Point direction(double angle_deg) {
  const double rad = radians(angle_deg);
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

// A circle about the centre, or its arc over a sector of angles.
void stroke_circle(cairo_t* cr, Point centre, double radius, Range angles_deg) {
  cairo_new_sub_path(cr);
  if (is_whole_circle(angles_deg)) {
    cairo_arc(cr, centre.x, centre.y, radius, 0.0, 2.0 * std::numbers::pi);
  } else {
    // cairo measures from +x towards the page's +y: our 0 deg (up) is its -90 deg.
    cairo_arc(cr, centre.x, centre.y, radius, radians(angles_deg.min - 90.0), radians(angles_deg.max - 90.0));
  }
  cairo_stroke(cr);
}

// The spoke angles of a panel: every step within the angles, and a sector's
// two edges.
std::vector<double> spoke_angles(double step_deg, Range angles_deg) {
  std::vector<double> spokes;
  if (is_whole_circle(angles_deg)) {
    const auto count = static_cast<int>(std::lround(360.0 / step_deg));
    for (int i = 0; i < count; ++i) spokes.push_back(i * step_deg);
    return spokes;
  }
  spokes.push_back(angles_deg.min);
  for (double angle = std::ceil(angles_deg.min / step_deg) * step_deg; angle < angles_deg.max; angle += step_deg) {
    if (angle - angles_deg.min > 0.25 * step_deg && angles_deg.max - angle > 0.25 * step_deg) spokes.push_back(angle);
  }
  spokes.push_back(angles_deg.max);
  return spokes;
}

// A place for level labels: along a spoke, just inside each circle, or, on
// a sector's horizontal edge (a front or back half), just under that edge
// outside the sector, where no data is drawn.
struct LabelPlace {
  double angle_deg;
  bool under_edge = false;
};

// The places the level labels may take: the usual spokes within the angles;
// for a sector also spokes just inside its edges (where a pattern is
// lowest), a tenth of the way in and its middle, and under a horizontal edge.
std::vector<LabelPlace> label_places(Range angles_deg) {
  std::vector<LabelPlace> places;
  for (const double angle : kLabelSpokesDeg) {
    if (is_whole_circle(angles_deg) || (angle > angles_deg.min && angle < angles_deg.max)) places.push_back({angle});
  }
  if (is_whole_circle(angles_deg)) return places;
  const double edge = std::min(kSectorEdgeInsetDeg, 0.25 * angles_deg.span());
  const double tenth = 0.1 * angles_deg.span();
  for (const double angle : {angles_deg.max - edge, angles_deg.min + edge, angles_deg.max - tenth, angles_deg.min + tenth,
                             0.5 * (angles_deg.min + angles_deg.max)}) {
    places.push_back({angle});
  }
  for (const double side : {90.0, -90.0}) {
    if (angles_deg.min == side || angles_deg.max == side) places.push_back({side, true});
  }
  return places;
}

// The box of a level's label of `size` at a place, for the circle of `radius`.
Rect label_box(Size size, const PolarTransform& transform, LabelPlace place, double radius) {
  Rect box = box_on_ray(size, transform, place.angle_deg, radius - kLabelInsetPt, RaySide::within);
  if (place.under_edge) box.y = transform.centre.y + kLabelInsetPt;
  return box;
}

}  // namespace

bool is_whole_circle(Range angles_deg) { return angles_deg.span() >= 360.0 - 1e-9; }

namespace {

// The sector's outline on a unit circle, x right and y up: the box of the
// centre, the arc's ends, and the arc's extreme points at the multiples of
// 90 degrees within it.
struct SectorBox {
  Range x{0.0, 0.0};
  Range y{0.0, 0.0};
};

SectorBox sector_box(Range angles_deg) {
  std::vector<double> outline_angles{angles_deg.min, angles_deg.max};
  for (double quarter = -180.0; quarter <= 180.0; quarter += 90.0)
    if (is_whole_circle(angles_deg) || (quarter > angles_deg.min && quarter < angles_deg.max))
      outline_angles.push_back(quarter);
  SectorBox box;
  for (const double angle : outline_angles) {
    const double sine = std::sin(radians(angle));
    const double cosine = std::cos(radians(angle));
    box.x = {std::min(box.x.min, sine), std::max(box.x.max, sine)};
    box.y = {std::min(box.y.min, cosine), std::max(box.y.max, cosine)};
  }
  return box;
}

}  // namespace

double fitted_polar_height(double width, double room, Range angles_deg) {
  const SectorBox box = sector_box(angles_deg);
  return std::max(0.0, width - 2.0 * room) * box.y.span() / box.x.span() + 2.0 * room;
}

PolarTransform fitted_polar(const Rect& area, double room, Range angles_deg, Range level_db) {
  const SectorBox box = sector_box(angles_deg);
  const Range& x = box.x;
  const Range& y = box.y;
  const double width = std::max(0.0, area.width - 2.0 * room);
  const double height = std::max(0.0, area.height - 2.0 * room);
  const double radius = std::min(width / x.span(), height / y.span());
  const Point centre{area.x + room + (width - x.span() * radius) / 2.0 - x.min * radius,
                     area.y + room + (height - y.span() * radius) / 2.0 + y.max * radius};
  return {centre, radius, level_db};
}

double polar_label_room(cairo_t* cr) {
  const Size widest = text_size(cr, FontRole::tick_label, "\u2212150\u00b0");
  return kTextGapPt + widest.width;
}

void draw_polar_grid(cairo_t* cr, const PolarTransform& transform, const TickScale& levels, double spoke_step_deg,
                     Range angles_deg) {
  const Point c = transform.centre;
  const std::vector<double> spokes = spoke_angles(spoke_step_deg, angles_deg);
  cairo_save(cr);
  set_colour(cr, kGridInk);
  cairo_set_line_width(cr, kGridLineWidthPt);
  for (const double level : levels.values()) {
    const double radius = transform.radius_of(level);
    if (radius > 0.0 && level < levels.range.max) stroke_circle(cr, c, radius, angles_deg);
  }
  for (const double angle : spokes) {
    const Point rim = transform.to_device(angle, transform.level_db.max);
    cairo_move_to(cr, c.x, c.y);
    cairo_line_to(cr, rim.x, rim.y);
    cairo_stroke(cr);
  }
  set_colour(cr, kInk);
  cairo_set_line_width(cr, kFrameLineWidthPt);
  stroke_circle(cr, c, transform.radius_pt, angles_deg);
  cairo_restore(cr);

  for (const double angle : spokes) {
    const std::string label = degrees_label(angle);
    const Rect box = box_on_ray(text_size(cr, FontRole::tick_label, label), transform, angle,
                                transform.radius_pt + kTextGapPt, RaySide::beyond);
    draw_text(cr, FontRole::tick_label, label, box.centre(), Anchor::centre);
  }
}

void draw_polar_level_labels(cairo_t* cr, const PolarTransform& transform, const TickScale& levels,
                             Range angles_deg, Obstacles& obstacles) {
  std::vector<double> labelled;
  for (const double level : levels.values())
    if (transform.radius_of(level) > 0.0) labelled.push_back(level);

  // Under a sector's edge the labels stand side by side along it, so they
  // are the bare numbers, the unit after the outermost only ("-10  0 dB").
  std::vector<Placement> candidates;
  std::vector<std::vector<std::string>> candidate_texts;
  for (const LabelPlace place : label_places(angles_deg)) {
    Placement boxes;
    std::vector<std::string> texts;
    for (const double level : labelled) {
      const bool bare = place.under_edge && level != labelled.back();
      texts.push_back(bare ? tick_label(level, levels.decimals) : level_label(level, levels.decimals));
      boxes.push_back(label_box(text_size(cr, FontRole::tick_label, texts.back()), transform, place,
                                transform.radius_of(level)));
    }
    candidates.push_back(std::move(boxes));
    candidate_texts.push_back(std::move(texts));
  }
  // A place where the labels run into each other is taken only when every
  // place does: unreadable labels are worse than labels over a curve (whose
  // paper-white ground keeps them readable).
  const std::size_t choice = choose_place(candidates, obstacles, kLabelOverlapHits);
  const Placement& chosen = candidates[choice];
  for (std::size_t i = 0; i < labelled.size(); ++i) {
    // Paper-white ground so that no spoke or inner circle strikes the text through.
    cairo_save(cr);
    const Rect ground = chosen[i].grown(1.0);
    cairo_rectangle(cr, ground.x, ground.y, ground.width, ground.height);
    set_colour(cr, kPaper);
    cairo_fill(cr);
    cairo_restore(cr);
    draw_text(cr, FontRole::tick_label, candidate_texts[choice][i], chosen[i].centre(), Anchor::centre);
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
                                std::string_view label, LevelLabel written, Range angles_deg, Obstacles& obstacles) {
  DrawnPath path{std::string(label), {}};
  if (is_whole_circle(angles_deg)) {
    for (int degree = 0; degree <= 360; ++degree) path.device_points.push_back(transform.to_device(degree, level_db));
  } else {
    const int steps = std::max(1, static_cast<int>(std::ceil(angles_deg.span())));
    for (int i = 0; i <= steps; ++i)
      path.device_points.push_back(transform.to_device(angles_deg.min + angles_deg.span() * i / steps, level_db));
  }
  cairo_save(cr);
  set_colour(cr, kLevelInk);
  cairo_set_line_width(cr, kLevelLineWidthPt);
  cairo_set_dash(cr, kLevelDashPt.data(), static_cast<int>(kLevelDashPt.size()), 0.0);
  cairo_move_to(cr, path.device_points.front().x, path.device_points.front().y);
  for (const Point p : path.device_points) cairo_line_to(cr, p.x, p.y);
  cairo_stroke(cr);
  cairo_restore(cr);

  if (written == LevelLabel::omitted) return path;
  // Just inside the circle, at one of the label places.
  const Size size = text_size(cr, FontRole::tick_label, label);
  std::vector<Placement> candidates;
  for (const LabelPlace place : label_places(angles_deg))
    candidates.push_back({label_box(size, transform, place, transform.radius_of(level_db))});
  const Rect chosen = candidates[choose_place(candidates, obstacles)].front();
  draw_text(cr, FontRole::tick_label, label, chosen.centre(), Anchor::centre);
  obstacles.add_box(chosen);
  return path;
}

}  // namespace kalven::figures
