// Maps from data to the page, and the record of what a figure drew through them.
#pragma once

#include <string>
#include <vector>

#include "figures/geometry.h"

namespace kalven::figures {

// A linear map of a data rectangle onto a plot area on the page: x.min at the
// left edge, x.max at the right, y.min at the bottom and y.max at the top.
// A to-scale drawing uses it too, with equal scales on both axes.
struct AxesTransform {
  Rect plot_area;  // pt
  Range x;         // data units
  Range y;         // data units

  Point to_device(Point data) const;
  double x_to_device(double data_x) const;
  double y_to_device(double data_y) const;
};

// A polar plot of level against angle: angle 0 deg points up and angles grow
// clockwise; level.min (dB) lies at the centre and level.max on the rim.
// Levels outside that range are drawn on the nearer of centre and rim.
struct PolarTransform {
  Point centre;      // pt
  double radius_pt;  // of the rim
  Range level_db;

  Point to_device(double angle_deg, double level_db) const;
  // Distance from the centre, pt, of a level in dB (clamped as above).
  double radius_of(double level_db) const;
};

// One polyline as handed to cairo, page coordinates in pt, so that tests can
// check it against the data it came from.
struct DrawnPath {
  std::string label;
  std::vector<Point> device_points;
};

struct PanelRecord {
  AxesTransform transform;
  std::vector<DrawnPath> paths;
};

struct PolarPanelRecord {
  PolarTransform transform;
  std::vector<DrawnPath> paths;
};

}  // namespace kalven::figures
