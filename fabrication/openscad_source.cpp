#include "fabrication/openscad_source.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace kalven::fabrication {
namespace {

// The shortest decimal that reads back as the same double, so the .scad
// describes exactly the solid of the mesh.
std::string decimal(double value) {
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  return {text.data(), result.ptr};
}

// Everything below the variables: the same for every horn.
constexpr const char* kModel = R"(
throat_z = flange ? flange_thickness : 0;  // the horn's throat plane
mouth_z = throat_z + axial_length;         // the aperture plane
overlap = 0.01;  // cutting solids run this far past the faces they open, mm

// A rectangular frustum centred on the axis: w0 x h0 at z0 to w1 x h1 at z1.
module frustum(w0, h0, w1, h1, z0, z1) {
  polyhedron(
    points = [[-w0/2, -h0/2, z0], [w0/2, -h0/2, z0], [w0/2, h0/2, z0], [-w0/2, h0/2, z0],
              [-w1/2, -h1/2, z1], [w1/2, -h1/2, z1], [w1/2, h1/2, z1], [-w1/2, h1/2, z1]],
    faces = [[0, 1, 2, 3], [4, 7, 6, 5], [0, 4, 5, 1], [1, 5, 6, 2], [2, 6, 7, 3], [3, 7, 4, 0]]);
}

// The inside of the flare, run on past both ends along the same slopes.
module flare_inside() {
  sx = (aperture_width - guide_width) / axial_length;
  sy = (aperture_height - guide_height) / axial_length;
  frustum(guide_width - sx * overlap, guide_height - sy * overlap,
          aperture_width + sx * overlap, aperture_height + sy * overlap,
          throat_z - overlap, mouth_z + overlap);
}

difference() {
  union() {
    frustum(guide_width + 2 * wall, guide_height + 2 * wall,
            aperture_width + 2 * wall, aperture_height + 2 * wall, throat_z, mouth_z);
    if (flange)
      translate([-flange_width / 2, -flange_height / 2, 0])
        cube([flange_width, flange_height, flange_thickness]);
  }
  flare_inside();
  if (flange) {
    // The guide opening through the plate.
    translate([-guide_width / 2, -guide_height / 2, -overlap])
      cube([guide_width, guide_height, flange_thickness + 2 * overlap]);
    if (bolt_holes)
      for (sx = [-1, 1], sy = [-1, 1])
        translate([sx * hole_pitch_x / 2, sy * hole_pitch_y / 2, -overlap])
          cylinder(d = hole_diameter, h = flange_thickness + 2 * overlap, $fn = hole_segments);
  }
}
)";

}  // namespace

void write_openscad(std::ostream& out, const HornDimensions& horn, double wall_mm,
                    const std::optional<FlangePlate>& flange) {
  check_dimensions(horn);
  if (!std::isfinite(wall_mm) || wall_mm <= 0.0) throw std::invalid_argument("the wall thickness must be positive");
  const FlangePlate plate = flange.value_or(default_flange(horn.guide_width_mm, horn.guide_height_mm, wall_mm));
  check_flange(plate, horn, wall_mm);

  out << "// KALVEN pyramidal horn body. All sizes in mm.\n"
      << "// The flange's back face lies on z = 0, the aperture on z = flange_thickness + axial_length.\n\n"
      << "// Inside of the horn\n"
      << "aperture_width = " << decimal(horn.aperture_width_mm) << ";   // A, along the guide's broad side\n"
      << "aperture_height = " << decimal(horn.aperture_height_mm) << ";  // B, along the guide's narrow side\n"
      << "guide_width = " << decimal(horn.guide_width_mm) << ";      // a, the guide's inside broad side\n"
      << "guide_height = " << decimal(horn.guide_height_mm) << ";     // b, the guide's inside narrow side\n"
      << "axial_length = " << decimal(horn.axial_length_mm) << ";     // L, throat plane to aperture plane\n"
      << "wall = " << decimal(wall_mm) << ";  // wall thickness measured across the axis\n\n"
      << "// Flange plate at the throat. Its default comes from a design rule, not a\n"
      << "// standard flange: hole d = 0.3 b (to 0.1 mm, at least 2 mm), a band 3 d\n"
      << "// wide around the outer throat (a + 2 wall) x (b + 2 wall), a hole in the\n"
      << "// middle of each corner of the band, thickness max(3, 2 wall).\n"
      << "// Match the holes to the flange this plate meets.\n"
      << "flange = " << (flange ? "true" : "false") << ";\n"
      << "flange_width = " << decimal(plate.width_mm) << ";\n"
      << "flange_height = " << decimal(plate.height_mm) << ";\n"
      << "flange_thickness = " << decimal(plate.thickness_mm) << ";\n"
      << "hole_diameter = " << decimal(plate.hole_diameter_mm) << ";\n"
      << "hole_pitch_x = " << decimal(plate.hole_pitch_x_mm) << ";  // hole centre to centre along the broad side\n"
      << "hole_pitch_y = " << decimal(plate.hole_pitch_y_mm) << ";  // hole centre to centre along the narrow side\n"
      << "bolt_holes = true;  // false leaves the holes out\n"
      << "hole_segments = " << kBoltHoleSegments << ";  // sides of each hole's polygon, as in the STL\n"
      << kModel;
  if (!out) throw std::runtime_error("could not write the OpenSCAD file");
}

}  // namespace kalven::fabrication
