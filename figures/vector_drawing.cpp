/*
 * Measures, arranges and strokes a drawing held as data. Text widths are summed from a table of
 * character classes, and text corners and extents rest on that sum, so a layout can be settled
 * before a canvas exists. The box tests work on corners alone and take no account of line widths.
 * When drawing, each polyline point, circle centre and text anchor goes through the placement,
 * which also turns y over, and the layer picks the pen.
 */
#include "figures/vector_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "figures/fonts.h"

namespace kalven::figures {
namespace {

// Advance of a character in DejaVu Sans, em, by class and rounded up from
// the face's metrics: narrow punctuation and i, l, t, r (0.28-0.41), m, w, M
// and W (0.86-0.99), capitals and digits (0.61-0.79), other letters (0.52-0.63).
double advance_em(char c) {
  switch (c) {
    case ' ': case '.': case ',': case ':': case ';': case '\'': case '(': case ')':
    case 'i': case 'j': case 'l': case 't': case 'r': case 'f': case 'I':
      return 0.42;
    case 'm': case 'w': case 'M': case 'W':
    case '=': case '+': case '%': case '<': case '>': case '~': case '#': case '&': case '@':
      return 1.0;
    default:
      break;
  }
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return 0.8;
  return 0.64;
}

// Signed area of the triangle o, a, b, doubled: positive when counter-clockwise.
double turn(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The point must lie on one side of all four edges. Either winding of the corners will do, and a
// point on the border counts as inside.
bool inside(const std::array<Point, 4>& box, Point p) {
  bool left = true;
  bool right = true;
  for (std::size_t i = 0; i < 4; ++i) {
    const double t = turn(box[i], box[(i + 1) % 4], p);
    left = left && t >= 0.0;
    right = right && t <= 0.0;
  }
  return left || right;
}

bool segments_cross(Point a, Point b, Point c, Point d) {
  const double d1 = turn(c, d, a);
  const double d2 = turn(c, d, b);
  const double d3 = turn(a, b, c);
  const double d4 = turn(a, b, d);
  // Each segment's ends must lie on different sides of the other. Zero falls with the negative
  // side, so segments on one line do not count as crossing.
  return ((d1 > 0.0) != (d2 > 0.0)) && ((d3 > 0.0) != (d4 > 0.0));
}

}  // namespace

std::array<Point, 4> text_corners(const Text& text) {
  const double angle = radians(text.angle_deg);
  const Point along{std::cos(angle), std::sin(angle)};
  const Point up{-along.y, along.x};
  const double width = estimated_text_width_mm(text);
  // Distance along the baseline from the anchor to the box's left end: for a centred text 10 mm
  // wide, -5.
  const double start = text.align == TextAlign::left ? 0.0 : text.align == TextAlign::centre ? -width / 2 : -width;
  const double low = -kDescentPerCapHeight * text.height_mm;
  const double high = text.height_mm;
  return {text.at + start * along + low * up, text.at + (start + width) * along + low * up,
          text.at + (start + width) * along + high * up, text.at + start * along + high * up};
}

double half_text_depth_mm(double height_mm) { return 0.5 * (1.0 + kDescentPerCapHeight) * height_mm; }

Text centred_text(Point centre, Point direction, double height_mm, std::string text) {
  Point along = unit(direction);
  // The tolerance treats a direction such as (-6e-17, 1), vertical but for rounding, as vertical,
  // so it keeps reading upwards instead of being turned over.
  if (along.x < -1e-9 || (std::abs(along.x) <= 1e-9 && along.y < 0.0)) along = -1.0 * along;
  const Point up{-along.y, along.x};
  // The box's middle stands (height - descent) / 2 above the baseline.
  const double rise = 0.5 * (1.0 - kDescentPerCapHeight) * height_mm;
  // The anchor is on the baseline, so it goes below the wanted centre: by 0.68 mm for a 2 mm text,
  // whose box runs from -0.64 to 2.
  return {centre - rise * up, height_mm, degrees(std::atan2(along.y, along.x)), TextAlign::centre,
          std::move(text)};
}

bool box_meets_segment(const std::array<Point, 4>& box, Point from, Point to) {
  // Catches a segment wholly within the box, which crosses none of its edges.
  if (inside(box, from) || inside(box, to)) return true;
  for (std::size_t i = 0; i < 4; ++i) {
    if (segments_cross(box[i], box[(i + 1) % 4], from, to)) return true;
  }
  return false;
}

bool boxes_meet(const std::array<Point, 4>& a, const std::array<Point, 4>& b) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (box_meets_segment(b, a[i], a[(i + 1) % 4])) return true;
  }
  // When b lies wholly within a, no edge of a meets b. One corner of b is then enough to tell.
  return inside(a, b[0]);
}

double estimated_text_width_mm(const Text& text) {
  double ems = 0.0;
  for (const char c : text.text) ems += advance_em(c);
  // The height is that of the capitals, so it is first turned into an em size. "WR-90" adds up to
  // 4.04 em, which at 2 mm gives about 11.1 mm.
  return ems * text.height_mm / kCapHeightPerEm * (text.bold ? kBoldWidthFactor : 1.0);
}

Box extent(const Drawing& drawing) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // Starts inside out, so the first point sets all four sides. If no point is taken, min stays
  // above max, which the test at the end relies on.
  Box box{kInfinity, kInfinity, -kInfinity, -kInfinity};
  const auto take = [&](Point p) {
    box = {std::min(box.min_x, p.x), std::min(box.min_y, p.y), std::max(box.max_x, p.x), std::max(box.max_y, p.y)};
  };
  for (const Polyline& line : drawing.lines) std::for_each(line.points.begin(), line.points.end(), take);
  for (const Circle& circle : drawing.circles) {
    take(circle.centre - Point{circle.radius_mm, circle.radius_mm});
    take(circle.centre + Point{circle.radius_mm, circle.radius_mm});
  }
  for (const Text& text : drawing.texts) {
    for (const Point corner : text_corners(text)) take(corner);
  }
  if (box.min_x > box.max_x) return {0, 0, 0, 0};
  return box;
}

// The loops move copies, so part is left as it was, and its items follow those already in whole.
// The two must be different drawings, since appending to a vector while walking it can invalidate
// the loop.
void place(Drawing& whole, const Drawing& part, Point offset) {
  for (Polyline line : part.lines) {
    for (Point& p : line.points) p = p + offset;
    whole.lines.push_back(std::move(line));
  }
  for (Circle circle : part.circles) {
    circle.centre = circle.centre + offset;
    whole.circles.push_back(circle);
  }
  for (Text text : part.texts) {
    text.at = text.at + offset;
    whole.texts.push_back(std::move(text));
  }
}

Stroke layer_stroke(Layer layer) {
  switch (layer) {
    case Layer::cut: return {0.3, 0.0, 0.0};
    case Layer::fold: return {0.25, 0.0, 2.0};
    case Layer::label: return {0.15, 0.35, 0.0};
  }
  return {0.15, 0.35, 0.0};
}

void set_stroke(cairo_t* cr, const Stroke& stroke) {
  cairo_set_line_width(cr, stroke.width_mm * kPointsPerMm);
  cairo_set_source_rgb(cr, stroke.grey, stroke.grey, stroke.grey);
  const double dash = stroke.dash_mm * kPointsPerMm;
  // One length gives equal dashes and gaps. A count of 0 turns dashing off, so a solid line does
  // not inherit the dashes of a fold line drawn before it.
  cairo_set_dash(cr, &dash, stroke.dash_mm > 0.0 ? 1 : 0, 0.0);
}

void stroke_polyline(cairo_t* cr, const Polyline& line, const DrawingPlacement& place) {
  for (std::size_t i = 0; i < line.points.size(); ++i) {
    const Point p = place(line.points[i]);
    if (i == 0) {
      cairo_move_to(cr, p.x, p.y);
    } else {
      cairo_line_to(cr, p.x, p.y);
    }
  }
  // Closing the path joins the last corner like the others; a line back to the start would leave
  // two loose ends there.
  if (line.closed) cairo_close_path(cr);
  cairo_stroke(cr);
}

namespace {

void draw_drawing_text(cairo_t* cr, const Text& text, const DrawingPlacement& place) {
  cairo_set_font_face(cr, font_face(text.bold));
  cairo_set_font_size(cr, text.height_mm / kCapHeightPerEm * kPointsPerMm);
  cairo_text_extents_t size;
  cairo_text_extents(cr, text.text.c_str(), &size);
  // Uses the advance cairo measures, not the estimate, so the face and size must be set before
  // this point.
  const double shift = text.align == TextAlign::left ? 0.0 : text.align == TextAlign::centre ? size.x_advance / 2 : size.x_advance;
  const Point at = place(text.at);
  cairo_save(cr);
  // Moved first and turned second, so the text turns about its anchor and not about the canvas's
  // origin.
  cairo_translate(cr, at.x, at.y);
  cairo_rotate(cr, -radians(text.angle_deg));  // the canvas's y runs down
  cairo_move_to(cr, -shift, 0.0);
  cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
  cairo_show_text(cr, text.text.c_str());
  cairo_restore(cr);
}

}  // namespace

void draw_vector_drawing(cairo_t* cr, const Drawing& drawing, const DrawingPlacement& place) {
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  for (const Polyline& line : drawing.lines) {
    set_stroke(cr, layer_stroke(line.layer));
    stroke_polyline(cr, line, place);
  }
  for (const Circle& circle : drawing.circles) {
    set_stroke(cr, layer_stroke(circle.layer));
    const Point c = place(circle.centre);
    // cairo_arc draws a line from a current point to the arc's start; a new sub-path has no
    // current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, circle.radius_mm * kPointsPerMm, 0.0, radians(360.0));
    cairo_stroke(cr);
  }
  for (const Text& text : drawing.texts) draw_drawing_text(cr, text, place);
}

}  // namespace kalven::figures
