// Points, rectangles and ranges on a page or in data units.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kalven::figures {

// Lengths on paper: the inch is 25.4 mm (the 1959 international inch), the
// point 1/72 inch (PostScript, PDF, SVG's pt).
inline constexpr double kMmPerInch = 25.4;
inline constexpr double kPointsPerInch = 72.0;
inline constexpr double kPointsPerMm = kPointsPerInch / kMmPerInch;

inline constexpr double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
inline constexpr double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// Vector arithmetic on points.
inline Point operator+(Point p, Point q) { return {p.x + q.x, p.y + q.y}; }
inline Point operator-(Point p, Point q) { return {p.x - q.x, p.y - q.y}; }
inline Point operator*(double s, Point p) { return {s * p.x, s * p.y}; }
inline double dot(Point p, Point q) { return p.x * q.x + p.y * q.y; }
inline double length(Point p) { return std::hypot(p.x, p.y); }
// The point scaled to unit length; (0, 0) stays (0, 0).
inline Point unit(Point p) {
  const double l = length(p);
  return l > 0.0 ? (1.0 / l) * p : Point{0.0, 0.0};
}
// The vector turned a quarter turn clockwise (y up): the outward normal of
// a counter-clockwise outline's edge.
inline Point turned_clockwise(Point p) { return {p.y, -p.x}; }

struct Size {
  double width = 0.0;
  double height = 0.0;
};

// On the page, in points with y downwards: (x, y) is the top left corner.
struct Rect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;

  double right() const { return x + width; }
  double bottom() const { return y + height; }
  Point centre() const { return {x + width / 2.0, y + height / 2.0}; }
  bool contains(Point p) const { return p.x >= x && p.x <= right() && p.y >= y && p.y <= bottom(); }
  bool overlaps(const Rect& other) const {
    return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
  }
  Rect grown(double margin) const { return {x - margin, y - margin, width + 2.0 * margin, height + 2.0 * margin}; }
  // The smallest rectangle holding both.
  Rect united(const Rect& other) const {
    const double left = std::min(x, other.x);
    const double top = std::min(y, other.y);
    return {left, top, std::max(right(), other.right()) - left, std::max(bottom(), other.bottom()) - top};
  }
};

// A closed interval of data values.
struct Range {
  double min = 0.0;
  double max = 1.0;

  double span() const { return max - min; }
};

// True when the segment a-b touches the rectangle: either end inside, or the
// segment crosses one of its sides (Liang-Barsky clipping of the segment).
bool segment_meets_rect(Point a, Point b, const Rect& rect);

}  // namespace kalven::figures
