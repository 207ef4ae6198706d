/*
 * Measures a drawing's bounding box and copies one drawing into another. Text has no outline here,
 * so its width is estimated from character classes, and the box takes in the rotated corners that
 * this width gives. Both the box and the copy work on lines, circles and texts in turn.
 */
#include "fabrication/drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "fabrication/vector_math.h"

namespace kalven::fabrication {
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
      return 1.0;
    default:
      break;
  }
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return 0.8;
  return 0.64;
}

// Descenders reach this far below the baseline, per capital height.
constexpr double kDescentPerCapHeight = 0.32;

}  // namespace

// Sums the advances byte by byte, then scales ems to mm by cap height: "Tab 1" gives 0.8 + 0.64 +
// 0.64 + 0.42 + 0.8 = 3.3 em. A two-byte UTF-8 character counts as 1.28 em.
double estimated_text_width_mm(const Text& text) {
  double ems = 0.0;
  for (const char c : text.text) ems += advance_em(c);
  return ems * text.height_mm / kCapHeightPerEm;
}

Box extent(const Drawing& drawing) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // Inverted infinities let the first point set all four sides; if they are still inverted at the
  // end, nothing was taken and the box is zero.
  Box box{kInfinity, kInfinity, -kInfinity, -kInfinity};
  const auto take = [&](Point2 p) {
    box = {std::min(box.min_x, p.x), std::min(box.min_y, p.y), std::max(box.max_x, p.x), std::max(box.max_y, p.y)};
  };
  for (const Polyline& line : drawing.lines) std::for_each(line.points.begin(), line.points.end(), take);
  for (const Circle& circle : drawing.circles) {
    take(circle.centre - Point2{circle.radius_mm, circle.radius_mm});
    take(circle.centre + Point2{circle.radius_mm, circle.radius_mm});
  }
  for (const Text& text : drawing.texts) {
    const double angle = text.angle_deg * std::numbers::pi / 180.0;
    const Point2 along{std::cos(angle), std::sin(angle)};
    const Point2 up{-along.y, along.x};
    const double width = estimated_text_width_mm(text);
    // Offset of the text's left end from its anchor along the baseline: a centred text 20 mm wide
    // runs from -10 to 10.
    const double start = text.align == TextAlign::left ? 0.0 : text.align == TextAlign::centre ? -width / 2 : -width;
    for (const double run : {start, start + width}) {
      for (const double rise : {-kDescentPerCapHeight * text.height_mm, text.height_mm}) {
        take(text.at + run * along + rise * up);
      }
    }
  }
  if (box.min_x > box.max_x) return {0, 0, 0, 0};
  return box;
}

// Shifts without scaling or turning, and appends after what `whole` already holds. `part` must be
// another drawing, since growing the vectors being looped over would invalidate the loops.
void place(Drawing& whole, const Drawing& part, Point2 offset) {
  for (Polyline line : part.lines) {
    for (Point2& p : line.points) p = p + offset;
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

}  // namespace kalven::fabrication
