#include "fabrication/horn_mesh.h"

#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>
#include <tuple>

namespace kalven::fabrication {
namespace {

// A closed loop of points in one plane z = constant, counter-clockwise seen from +z.
using Loop = std::vector<Point3>;

Loop rectangle(double half_width, double half_height, double z) {
  return {{-half_width, -half_height, z}, {half_width, -half_height, z}, {half_width, half_height, z},
          {-half_width, half_height, z}};
}

// A bolt hole's polygon, its first corner on the +x side as OpenSCAD's circle() places it.
Loop hole_polygon(double centre_x, double centre_y, double radius, double z) {
  Loop loop;
  for (int i = 0; i < kBoltHoleSegments; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / kBoltHoleSegments;
    loop.push_back({centre_x + radius * std::cos(angle), centre_y + radius * std::sin(angle), z});
  }
  return loop;
}

// Collects triangles, merging corners with bit-identical coordinates into one
// vertex, so that faces built from the same points share their edges.
class MeshBuilder {
 public:
  void triangle(Point3 a, Point3 b, Point3 c) { mesh_.triangles.push_back({index(a), index(b), index(c)}); }

  // A planar quad, corners counter-clockwise seen from outside.
  void quad(Point3 a, Point3 b, Point3 c, Point3 d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }

  // The band between two loops of equal length, `lower` below `upper`, facing
  // away from the axis (outward = true, an outer wall) or towards it.
  void band(const Loop& lower, const Loop& upper, bool outward) {
    for (std::size_t i = 0; i < lower.size(); ++i) {
      const std::size_t next = (i + 1) % lower.size();
      if (outward) {
        quad(lower[i], lower[next], upper[next], upper[i]);
      } else {
        quad(lower[i], upper[i], upper[next], lower[next]);
      }
    }
  }

  // The flat ring between two rectangles in one plane, facing +z or -z.
  void rectangular_ring(const Loop& outer, const Loop& inner, bool faces_up) {
    for (std::size_t i = 0; i < outer.size(); ++i) {
      const std::size_t next = (i + 1) % outer.size();
      facing(faces_up, {outer[i], outer[next], inner[next]});
      facing(faces_up, {outer[i], inner[next], inner[i]});
    }
  }

  // The flat region between a convex cell and a hole polygon inside it, both
  // counter-clockwise around the hole's centre: the two loops are zipped
  // together in order of angle about the centre.
  void holed_cell(const Loop& cell, const Loop& hole, Point3 centre, bool faces_up) {
    const auto angle_of = [&](Point3 p) {
      const double angle = std::atan2(p.y - centre.y, p.x - centre.x);
      return angle < 0.0 ? angle + 2.0 * std::numbers::pi : angle;
    };
    // The hole starts at angle 0; the cell starts from its last corner at or before it.
    std::size_t start = 0;
    for (std::size_t k = 0; k < cell.size(); ++k) {
      if (angle_of(cell[k]) > angle_of(cell[start])) start = k;
    }
    const auto cell_angle = [&](std::size_t step) {
      const double angle = angle_of(cell[(start + step) % cell.size()]);
      return step == 0 ? angle - 2.0 * std::numbers::pi : angle;
    };
    std::size_t hole_step = 0;
    std::size_t cell_step = 0;
    while (hole_step < hole.size() || cell_step < cell.size()) {
      const Point3 hole_point = hole[hole_step % hole.size()];
      const Point3 cell_point = cell[(start + cell_step) % cell.size()];
      const double next_hole_angle = 2.0 * std::numbers::pi * static_cast<double>(hole_step + 1) / hole.size();
      const bool advance_hole =
          cell_step == cell.size() || (hole_step < hole.size() && next_hole_angle <= cell_angle(cell_step + 1));
      if (advance_hole) {
        facing(faces_up, {hole_point, cell_point, hole[(hole_step + 1) % hole.size()]});
        ++hole_step;
      } else {
        facing(faces_up, {cell_point, cell[(start + cell_step + 1) % cell.size()], hole_point});
        ++cell_step;
      }
    }
  }

  Mesh take() { return std::move(mesh_); }

 private:
  // A triangle given counter-clockwise seen from +z, turned over when it faces -z.
  void facing(bool faces_up, std::array<Point3, 3> corners) {
    if (faces_up) {
      triangle(corners[0], corners[1], corners[2]);
    } else {
      triangle(corners[0], corners[2], corners[1]);
    }
  }

  std::uint32_t index(Point3 p) {
    const auto [it, added] =
        indices_.try_emplace(std::tuple{p.x, p.y, p.z}, static_cast<std::uint32_t>(mesh_.vertices.size()));
    if (added) mesh_.vertices.push_back(p);
    return it->second;
  }

  Mesh mesh_;
  std::map<std::tuple<double, double, double>, std::uint32_t> indices_;
};

// One face of the flange plate, at height z: the plate outline less the
// horn's outer throat outline (front face) or the guide opening (back face),
// with the bolt holes. The face is cut along the lines of the outer throat
// outline into four side cells, four corner cells that each carry a hole and,
// on the back face, the ring between that outline and the guide opening.
void plate_face(MeshBuilder& mesh, const FlangePlate& flange, Point2 foot_half, Point2 guide_half, double z,
                bool front) {
  const Point2 plate_half{0.5 * flange.width_mm, 0.5 * flange.height_mm};
  const auto cell = [&](double x0, double x1, double y0, double y1) {
    return Loop{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
  };
  // Side cells: above, below, right and left of the outline.
  for (const Loop& side : {cell(-foot_half.x, foot_half.x, foot_half.y, plate_half.y),
                           cell(-foot_half.x, foot_half.x, -plate_half.y, -foot_half.y),
                           cell(foot_half.x, plate_half.x, -foot_half.y, foot_half.y),
                           cell(-plate_half.x, -foot_half.x, -foot_half.y, foot_half.y)}) {
    if (front) {
      mesh.quad(side[0], side[1], side[2], side[3]);
    } else {
      mesh.quad(side[0], side[3], side[2], side[1]);
    }
  }
  for (const double sx : {-1.0, 1.0}) {
    for (const double sy : {-1.0, 1.0}) {
      const Loop corner = cell(std::min(sx * foot_half.x, sx * plate_half.x), std::max(sx * foot_half.x, sx * plate_half.x),
                               std::min(sy * foot_half.y, sy * plate_half.y), std::max(sy * foot_half.y, sy * plate_half.y));
      const Point3 centre{sx * 0.5 * flange.hole_pitch_x_mm, sy * 0.5 * flange.hole_pitch_y_mm, z};
      mesh.holed_cell(corner, hole_polygon(centre.x, centre.y, 0.5 * flange.hole_diameter_mm, z), centre, front);
    }
  }
  if (!front) mesh.rectangular_ring(rectangle(foot_half.x, foot_half.y, z), rectangle(guide_half.x, guide_half.y, z), false);
}

}  // namespace

Mesh horn_body_mesh(const HornDimensions& horn, double wall_mm, const std::optional<FlangePlate>& flange) {
  check_dimensions(horn);
  if (!std::isfinite(wall_mm) || wall_mm <= 0.0) throw std::invalid_argument("the wall thickness must be positive");
  if (flange) check_flange(*flange, horn, wall_mm);

  const double throat_z = flange ? flange->thickness_mm : 0.0;
  const double aperture_z = throat_z + horn.axial_length_mm;
  const Point2 guide_half{0.5 * horn.guide_width_mm, 0.5 * horn.guide_height_mm};
  const Point2 foot_half{guide_half.x + wall_mm, guide_half.y + wall_mm};
  const Point2 mouth_half{0.5 * horn.aperture_width_mm, 0.5 * horn.aperture_height_mm};

  const Loop inner_throat = rectangle(guide_half.x, guide_half.y, throat_z);
  const Loop inner_mouth = rectangle(mouth_half.x, mouth_half.y, aperture_z);
  const Loop outer_throat = rectangle(foot_half.x, foot_half.y, throat_z);
  const Loop outer_mouth = rectangle(mouth_half.x + wall_mm, mouth_half.y + wall_mm, aperture_z);

  MeshBuilder mesh;
  mesh.band(outer_throat, outer_mouth, true);
  mesh.band(inner_throat, inner_mouth, false);
  mesh.rectangular_ring(outer_mouth, inner_mouth, true);
  if (!flange) {
    mesh.rectangular_ring(outer_throat, inner_throat, false);
    return mesh.take();
  }

  // The plate: its rim, the guide's bore through it, its two faces and the bolt holes.
  const double back_z = 0.0;
  const Point2 plate_half{0.5 * flange->width_mm, 0.5 * flange->height_mm};
  // The rim's edges carry the corners of the face cells: x = +-foot_half.x on
  // the long sides, y = +-foot_half.y on the short ones.
  const auto rim_loop = [&](double z) {
    return Loop{{-plate_half.x, -plate_half.y, z}, {-foot_half.x, -plate_half.y, z}, {foot_half.x, -plate_half.y, z},
                {plate_half.x, -plate_half.y, z},  {plate_half.x, -foot_half.y, z},  {plate_half.x, foot_half.y, z},
                {plate_half.x, plate_half.y, z},   {foot_half.x, plate_half.y, z},   {-foot_half.x, plate_half.y, z},
                {-plate_half.x, plate_half.y, z},  {-plate_half.x, foot_half.y, z},  {-plate_half.x, -foot_half.y, z}};
  };
  mesh.band(rim_loop(back_z), rim_loop(throat_z), true);
  mesh.band(rectangle(guide_half.x, guide_half.y, back_z), inner_throat, false);
  plate_face(mesh, *flange, foot_half, guide_half, throat_z, true);
  plate_face(mesh, *flange, foot_half, guide_half, back_z, false);
  for (const double sx : {-1.0, 1.0}) {
    for (const double sy : {-1.0, 1.0}) {
      const double x = sx * 0.5 * flange->hole_pitch_x_mm;
      const double y = sy * 0.5 * flange->hole_pitch_y_mm;
      const double radius = 0.5 * flange->hole_diameter_mm;
      mesh.band(hole_polygon(x, y, radius, back_z), hole_polygon(x, y, radius, throat_z), false);
    }
  }
  return mesh.take();
}

}  // namespace kalven::fabrication
