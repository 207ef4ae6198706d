#include "fabrication/panels.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "fabrication/vector_math.h"

namespace kalven::fabrication {
namespace {

// A wall's inside face in the horn's frame: the panel's x and y axes mapped
// into 3D, and its outward normal. across x up = outward, so the panel is
// seen from outside.
struct WallFrame {
  Point3 origin;  // midpoint of the throat edge
  Point3 across;
  Point3 up;
  Point3 outward;
};

bool flares_in_e_plane(Wall wall) { return wall == Wall::top || wall == Wall::bottom; }

WallFrame wall_frame(const HornDimensions& horn, Wall wall) {
  const bool e_plane = flares_in_e_plane(wall);
  // The wall stands off the axis along y (top, bottom) or x (left, right).
  const Point3 off_axis = e_plane ? Point3{0, 1, 0} : Point3{1, 0, 0};
  const double sign = (wall == Wall::top || wall == Wall::right) ? 1.0 : -1.0;
  const double throat_half = 0.5 * (e_plane ? horn.guide_height_mm : horn.guide_width_mm);
  const double aperture_half = 0.5 * (e_plane ? horn.aperture_height_mm : horn.aperture_width_mm);
  const double spread = aperture_half - throat_half;  // outward step of the wall from throat to aperture
  const Point3 axis{0, 0, 1};
  const Point3 up = unit(sign * spread * off_axis + horn.axial_length_mm * axis);
  const Point3 outward = unit(sign * horn.axial_length_mm * off_axis - spread * axis);
  return {sign * throat_half * off_axis, cross(up, outward), up, outward};
}

// Appends to a counter-clockwise outline the far corners of a tab on the edge
// from -> to (the tab lies outside the edge), and records its fold line.
void add_tab(Point2 from, Point2 to, std::vector<Point2>& outline, std::vector<Segment>& fold_lines) {
  const double depth = std::min(kTabDepthMm, 0.25 * length(to - from));
  const Point2 along = unit(to - from);
  const Point2 out = turned_clockwise(along);
  outline.push_back(from + depth * along + depth * out);
  outline.push_back(to - depth * along + depth * out);
  fold_lines.push_back({from, to});
}

}  // namespace

std::string_view wall_name(Wall wall) {
  switch (wall) {
    case Wall::top: return "TOP";
    case Wall::bottom: return "BOTTOM";
    case Wall::left: return "LEFT";
    case Wall::right: return "RIGHT";
  }
  return "";
}

WallFace wall_face(const HornDimensions& horn, Wall wall) {
  const bool e_plane = flares_in_e_plane(wall);
  // The face climbs (D - d) / 2 off the axis while it runs L along it, D and
  // d the aperture and guide sizes in the plane of its flare.
  const double flare_step = 0.5 * (e_plane ? horn.aperture_height_mm - horn.guide_height_mm
                                           : horn.aperture_width_mm - horn.guide_width_mm);
  return {e_plane ? horn.guide_width_mm : horn.guide_height_mm,
          e_plane ? horn.aperture_width_mm : horn.aperture_height_mm,
          std::hypot(horn.axial_length_mm, flare_step)};
}

Wall neighbour(Wall wall, bool positive_side) {
  // A panel's x axis (across = up x outward) points along -x on top, +x on
  // bottom, +y on right and -y on left, whatever the horn's sizes.
  switch (wall) {
    case Wall::top: return positive_side ? Wall::left : Wall::right;
    case Wall::bottom: return positive_side ? Wall::right : Wall::left;
    case Wall::left: return positive_side ? Wall::bottom : Wall::top;
    case Wall::right: return positive_side ? Wall::top : Wall::bottom;
  }
  return wall;
}

Point3 fold_into_3d(const HornDimensions& horn, Wall wall, Point2 panel_point) {
  const WallFrame frame = wall_frame(horn, wall);
  return frame.origin + panel_point.x * frame.across + panel_point.y * frame.up;
}

double lap_width_mm(const HornDimensions& horn, double sheet_thickness_mm) {
  const Point3 top = wall_frame(horn, Wall::top).outward;
  const Point3 right = wall_frame(horn, Wall::right).outward;
  return sheet_thickness_mm / length(cross(top, right));
}

std::vector<FlatPanel> flat_panels(const HornDimensions& horn, const PanelOptions& options) {
  check_dimensions(horn);
  if (!std::isfinite(options.sheet_thickness_mm) || options.sheet_thickness_mm < 0.0) {
    throw std::invalid_argument("the sheet thickness must be zero or positive");
  }
  std::vector<FlatPanel> panels;
  for (const Wall wall : kWalls) {
    const WallFace face = wall_face(horn, wall);
    const bool laps = flares_in_e_plane(wall);
    const double lap = laps ? lap_width_mm(horn, options.sheet_thickness_mm) : 0.0;
    // Moving a slanted edge out by `lap` moves its ends out along the
    // parallel edges by lap / cos(edge's lean) = lap * edge length / height.
    const double edge_run = 0.5 * (face.aperture_edge_mm - face.throat_edge_mm);
    const double grow = lap * std::hypot(face.height_mm, edge_run) / face.height_mm;
    const Point2 throat_left{-0.5 * face.throat_edge_mm - grow, 0.0};
    const Point2 throat_right{0.5 * face.throat_edge_mm + grow, 0.0};
    const Point2 aperture_right{0.5 * face.aperture_edge_mm + grow, face.height_mm};
    const Point2 aperture_left{-0.5 * face.aperture_edge_mm - grow, face.height_mm};

    const double section = horn.throat_section_mm;
    FlatPanel panel{wall, face, lap, section, {}, {}};
    const bool slanted_tabs = options.tabs && laps;
    panel.outline.push_back(throat_left);
    if (section > 0.0) {
      // Down the section's side, along its foot, and back up to the throat edge.
      const double half = 0.5 * face.throat_edge_mm + (laps ? options.sheet_thickness_mm : 0.0);
      const Point2 foot_left{-half, -section};
      const Point2 foot_right{half, -section};
      if (half != -throat_left.x) panel.outline.push_back({-half, 0.0});
      panel.outline.push_back(foot_left);
      if (options.tabs) add_tab(foot_left, foot_right, panel.outline, panel.fold_lines);
      panel.outline.push_back(foot_right);
      if (half != throat_right.x) panel.outline.push_back({half, 0.0});
      panel.fold_lines.push_back({{-0.5 * face.throat_edge_mm, 0.0}, {0.5 * face.throat_edge_mm, 0.0}});
    } else if (options.tabs) {
      add_tab(throat_left, throat_right, panel.outline, panel.fold_lines);
    }
    panel.outline.push_back(throat_right);
    if (slanted_tabs) add_tab(throat_right, aperture_right, panel.outline, panel.fold_lines);
    panel.outline.push_back(aperture_right);
    panel.outline.push_back(aperture_left);
    if (slanted_tabs) add_tab(aperture_left, throat_left, panel.outline, panel.fold_lines);
    panels.push_back(std::move(panel));
  }
  return panels;
}

}  // namespace kalven::fabrication
