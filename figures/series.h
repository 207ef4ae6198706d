// A data series: a labelled polyline in data units.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "figures/geometry.h"

namespace kalven::figures {

struct Series {
  std::string label;          // names the series in a legend
  std::vector<Point> points;  // data units, in drawing order
};

// The runs of consecutive finite points: a NaN or infinite value (a result
// that could not be computed) breaks the line instead of ending the figure.
std::vector<std::span<const Point>> finite_runs(std::span<const Point> points);

// The smallest range holding every finite x (or y) of the series; none when
// no point is finite.
std::optional<Range> x_extent(std::span<const Series> series);
std::optional<Range> y_extent(std::span<const Series> series);

}  // namespace kalven::figures
