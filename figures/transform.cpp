/*
 * Linear maps from data to page points, across a rectangle or along a radius; each range needs a
 * span other than zero.
 */
#include "figures/transform.h"

#include <algorithm>
#include <cmath>

namespace kalven::figures {

double AxesTransform::x_to_device(double data_x) const {
  // Not clamped: data beyond the range land outside the plot area.
  return plot_area.x + (data_x - x.min) / x.span() * plot_area.width;
}

double AxesTransform::y_to_device(double data_y) const {
  return plot_area.bottom() - (data_y - y.min) / y.span() * plot_area.height;
}

Point AxesTransform::to_device(Point data) const { return {x_to_device(data.x), y_to_device(data.y)}; }

double PolarTransform::radius_of(double level) const {
  const double clamped = std::clamp(level, level_db.min, level_db.max);
  // With -40 to 0 dB on 100 pt, -10 dB lies at 75 pt.
  return (clamped - level_db.min) / level_db.span() * radius_pt;
}

Point PolarTransform::to_device(double angle_deg, double level) const {
  const double radius = radius_of(level);
  const double angle_rad = radians(angle_deg);
  // Clockwise from straight up, with the page's y axis pointing down.
  return {centre.x + radius * std::sin(angle_rad), centre.y - radius * std::cos(angle_rad)};
}

}  // namespace kalven::figures
