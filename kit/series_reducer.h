// A figure's series of many points in bounded memory: what a line drawn
// through them shows at the figure's resolution, kept per column of x.
#pragma once

#include <cstdint>
#include <vector>

#include "figures/geometry.h"

namespace kalven::kit {

// Takes the points of a series in order of x, from x_low to x_high. Up to
// kKeptWhole points are kept as they are; beyond, the x range is cut into
// kColumns equal columns (more than a page's pixels across), and each keeps
// its first, lowest, highest and last point in the order they came, and a
// break where a point had no value, which is what a line through every
// point shows at that resolution.
class SeriesReducer {
 public:
  static constexpr int32_t kColumns = 2048;
  static constexpr size_t kKeptWhole = 4 * kColumns;

  SeriesReducer(double x_low, double x_high) : x_low_(x_low), x_high_(x_high) {}
  void add(figures::Point point);
  std::vector<figures::Point> points() const;

 private:
  struct Column {
    int64_t count = 0;
    figures::Point first, lowest, highest, last;
    int64_t lowest_index = 0, highest_index = 0;  // order within the column
    bool broken = false;                          // a point had no value
  };
  void add_to_column(figures::Point point);

  double x_low_;
  double x_high_;
  std::vector<figures::Point> whole_;  // until there are too many
  std::vector<Column> columns_;        // from then on
};

}  // namespace kalven::kit
