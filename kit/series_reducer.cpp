/*
 * Thins a long series to a bounded number of points. The raw list is kept until its 8193rd point
 * arrives, which sends the whole list through the columns and frees it; later points go straight
 * to their column, and points() strings the columns together by rising x.
 */
#include "kit/series_reducer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kalven::kit {

void SeriesReducer::add(figures::Point point) {
  if (columns_.empty()) {
    whole_.push_back(point);
    if (whole_.size() <= kKeptWhole) return;
    columns_.resize(kColumns);
    for (const figures::Point& kept : whole_) add_to_column(kept);
    whole_ = {};
    return;
  }
  add_to_column(point);
}

void SeriesReducer::add_to_column(figures::Point point) {
  const double span = x_high_ - x_low_;
  const double place = span > 0.0 ? (point.x - x_low_) / span : 0.0;
  // With a range of 0 to 4, x = 1 lands in column 512; x = 4 would give 2048, one past the end, so
  // the clamp brings it to 2047. An empty range puts everything in column 0.
  const auto index = std::clamp<int64_t>(static_cast<int64_t>(place * kColumns), 0, kColumns - 1);
  Column& column = columns_[static_cast<size_t>(index)];
  if (!std::isfinite(point.y)) {
    column.broken = true;
    return;
  }
  if (column.count == 0) column.first = column.lowest = column.highest = point;
  if (point.y < column.lowest.y) column.lowest = point, column.lowest_index = column.count;
  if (point.y > column.highest.y) column.highest = point, column.highest_index = column.count;
  column.last = point;
  ++column.count;
}

std::vector<figures::Point> SeriesReducer::points() const {
  if (columns_.empty()) return whole_;
  std::vector<figures::Point> points;
  const auto add_new = [&](figures::Point point) {
    // Drops repeats in a row, so a column of one point gives one.
    if (points.empty() || points.back().x != point.x || points.back().y != point.y) points.push_back(point);
  };
  for (const Column& column : columns_) {
    if (column.count > 0) {
      add_new(column.first);
      const bool lowest_first = column.lowest_index <= column.highest_index;
      add_new(lowest_first ? column.lowest : column.highest);
      add_new(lowest_first ? column.highest : column.lowest);
      add_new(column.last);
    }
    if (column.broken) points.push_back({points.empty() ? x_low_ : points.back().x, std::numeric_limits<double>::quiet_NaN()});
  }
  return points;
}

}  // namespace kalven::kit
