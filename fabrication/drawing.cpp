#include "fabrication/drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "fabrication/vector_math.h"

namespace kalven::fabrication {
namespace {

// Mean advance of a character per capital height in DejaVu Sans, rounded up
// from sheet texts measured in cairo (mixed case with digits advances about
// 0.5 em a character; capitals stand 0.73 em).
constexpr double kAdvancePerCapHeight = 0.75;
// Descenders reach this far below the baseline, per capital height.
constexpr double kDescentPerCapHeight = 0.32;

}  // namespace

double estimated_text_width_mm(const Text& text) {
  return kAdvancePerCapHeight * text.height_mm * static_cast<double>(text.text.size());
}

Box extent(const Drawing& drawing) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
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
