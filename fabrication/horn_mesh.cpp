#include "fabrication/horn_mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include "fabrication/horn_solid.h"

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
// outline into four side cells and four corner cells, each carrying the hole
// whose centre lies in it (check_flange keeps every hole wholly inside one
// cell), and, on the back face, the ring between that outline and the guide
// opening.
void plate_face(MeshBuilder& mesh, const HornSolid& solid, double z, bool front) {
  const FlangePlate& flange = *solid.flange;
  const HalfSize plate{0.5 * flange.width_mm, 0.5 * flange.height_mm};
  const HalfSize foot = solid.foot;
  const std::vector<Point2> holes = bolt_hole_centres(flange);
  // Cell edges across x and y: plate edge, outline, outline, plate edge.
  const double xs[] = {-plate.x, -foot.x, foot.x, plate.x};
  const double ys[] = {-plate.y, -foot.y, foot.y, plate.y};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (i == 1 && j == 1) continue;  // inside the outline
      const Loop cell{{xs[i], ys[j], z}, {xs[i + 1], ys[j], z}, {xs[i + 1], ys[j + 1], z}, {xs[i], ys[j + 1], z}};
      const auto hole = std::find_if(holes.begin(), holes.end(), [&](Point2 c) {
        return c.x > xs[i] && c.x < xs[i + 1] && c.y > ys[j] && c.y < ys[j + 1];
      });
      if (hole == holes.end()) {
        if (front) {
          mesh.quad(cell[0], cell[1], cell[2], cell[3]);
        } else {
          mesh.quad(cell[0], cell[3], cell[2], cell[1]);
        }
        continue;
      }
      const Point3 centre{hole->x, hole->y, z};
      mesh.holed_cell(cell, hole_polygon(centre.x, centre.y, 0.5 * flange.hole_diameter_mm, z), centre, front);
    }
  }
  if (!front) mesh.rectangular_ring(rectangle(foot.x, foot.y, z), rectangle(solid.guide.x, solid.guide.y, z), false);
}

}  // namespace

Mesh horn_body_mesh(const HornDimensions& horn, double wall_mm, const std::optional<FlangePlate>& flange) {
  const HornSolid solid = horn_solid(horn, wall_mm, flange);
  const HalfSize guide = solid.guide;
  const HalfSize foot = solid.foot;
  const Loop inner_throat = rectangle(guide.x, guide.y, solid.throat_z);
  const Loop inner_mouth = rectangle(solid.mouth.x, solid.mouth.y, solid.aperture_z);
  const Loop outer_throat = rectangle(foot.x, foot.y, solid.throat_z);
  const Loop outer_mouth = rectangle(solid.outer_mouth.x, solid.outer_mouth.y, solid.aperture_z);

  MeshBuilder mesh;
  mesh.band(outer_throat, outer_mouth, true);
  mesh.band(inner_throat, inner_mouth, false);
  mesh.rectangular_ring(outer_mouth, inner_mouth, true);
  // The straight section, from the flange's front face (or the body's foot) to the throat.
  const bool section = solid.throat_z > solid.section_z;
  if (section) mesh.band(rectangle(foot.x, foot.y, solid.section_z), outer_throat, true);
  if (!flange) {
    if (section) mesh.band(rectangle(guide.x, guide.y, solid.section_z), inner_throat, false);
    mesh.rectangular_ring(rectangle(foot.x, foot.y, solid.section_z), rectangle(guide.x, guide.y, solid.section_z), false);
    return mesh.take();
  }

  // The plate: its rim, the guide's bore through it and the section, its two faces and the bolt holes.
  const double back_z = 0.0;
  const HalfSize plate{0.5 * flange->width_mm, 0.5 * flange->height_mm};
  // The rim's edges carry the corners of the face cells: x = +-foot.x on
  // the long sides, y = +-foot.y on the short ones.
  const auto rim_loop = [&](double z) {
    return Loop{{-plate.x, -plate.y, z}, {-foot.x, -plate.y, z}, {foot.x, -plate.y, z},
                {plate.x, -plate.y, z},  {plate.x, -foot.y, z},  {plate.x, foot.y, z},
                {plate.x, plate.y, z},   {foot.x, plate.y, z},   {-foot.x, plate.y, z},
                {-plate.x, plate.y, z},  {-plate.x, foot.y, z},  {-plate.x, -foot.y, z}};
  };
  mesh.band(rim_loop(back_z), rim_loop(solid.section_z), true);
  mesh.band(rectangle(guide.x, guide.y, back_z), inner_throat, false);
  plate_face(mesh, solid, solid.section_z, true);
  plate_face(mesh, solid, back_z, false);
  const double radius = 0.5 * flange->hole_diameter_mm;
  for (const Point2 hole : bolt_hole_centres(*flange)) {
    mesh.band(hole_polygon(hole.x, hole.y, radius, back_z), hole_polygon(hole.x, hole.y, radius, solid.section_z), false);
  }
  return mesh.take();
}

}  // namespace kalven::fabrication
