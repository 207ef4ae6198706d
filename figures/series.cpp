/*
 * Finds the finite stretches and the bounds of data series. Both use one test, so a point with a
 * NaN or infinite coordinate breaks a run and also widens neither extent.
 */
#include "figures/series.h"

#include <cmath>
#include <limits>

namespace kalven::figures {

namespace {

bool is_finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

template <typename Coordinate>
std::optional<Range> extent(std::span<const Series> series, Coordinate coordinate) {
  // Starts inverted, so the first finite point sets both ends and a range still inverted means
  // there was none.
  Range range{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const auto& one : series)
    for (const Point p : one.points)
      if (is_finite(p)) {
        range.min = std::min(range.min, coordinate(p));
        range.max = std::max(range.max, coordinate(p));
      }
  if (range.min > range.max) return std::nullopt;
  return range;
}

}  // namespace

std::vector<std::span<const Point>> finite_runs(std::span<const Point> points) {
  std::vector<std::span<const Point>> runs;
  std::size_t start = 0;
  // The extra pass at size() closes a run that reaches the end: with point 2 of 5 not finite, the
  // runs are points 0-1 and 3-4.
  for (std::size_t i = 0; i <= points.size(); ++i) {
    if (i < points.size() && is_finite(points[i])) continue;
    if (i > start) runs.push_back(points.subspan(start, i - start));
    start = i + 1;
  }
  return runs;
}

std::optional<Range> x_extent(std::span<const Series> series) {
  return extent(series, [](Point p) { return p.x; });
}

std::optional<Range> y_extent(std::span<const Series> series) {
  return extent(series, [](Point p) { return p.y; });
}

}  // namespace kalven::figures
