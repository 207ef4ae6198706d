/*
 * Writes the horn as a parametric OpenSCAD program: a block of variable assignments with this
 * horn's numbers, followed by a fixed model text that computes the solid from them. The sizes pass
 * the same checks as the mesh's before anything reaches the stream. The model derives its heights
 * and hole centres from the variables, so someone editing the .scad changes one number and the
 * rest follows. Variable names in the assignments and in the model text must therefore agree, and
 * nothing in C++ checks that they do.
 */
#include "fabrication/openscad_source.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "fabrication/horn_solid.h"

namespace kalven::fabrication {
namespace {

// The shortest decimal that reads back as the same double, so the .scad
// describes exactly the solid of the mesh.
std::string decimal(double value) {
  // 32 characters hold the shortest form of any double, which needs at most 24 including sign and
  // exponent, so the error code of to_chars is not examined.
  std::array<char, 32> text{};
  // Without a format or precision, to_chars gives the shortest round-trip text whatever the
  // locale: 0.1 becomes 0.1, never a decimal comma or a tail of digits.
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  // to_chars writes no terminating null, so the end pointer sets the string's length.
  return {text.data(), result.ptr};
}

// Everything below the variables: the same for every horn.
constexpr const char* kModel = R"(
section_z = flange ? flange_thickness : 0;  // the straight section's foot
throat_z = section_z + throat_section;      // the horn's throat plane
mouth_z = throat_z + axial_length;          // the aperture plane
overlap = 0.01;  // cutting solids run this far past the faces they open, mm
hole_centres = concat(
  [for (s = [[1, 1], [-1, 1], [-1, -1], [1, -1]]) [s[0] * hole_pitch_x / 2, s[1] * hole_pitch_y / 2]],
  hole_count == 8 ? [[0, hole_pitch_y / 2], [-hole_pitch_x / 2, 0], [0, -hole_pitch_y / 2], [hole_pitch_x / 2, 0]] : []);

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
    if (throat_section > 0)
      translate([-guide_width / 2 - wall, -guide_height / 2 - wall, section_z])
        cube([guide_width + 2 * wall, guide_height + 2 * wall, throat_section]);
    if (flange)
      translate([-flange_width / 2, -flange_height / 2, 0])
        cube([flange_width, flange_height, flange_thickness]);
  }
  flare_inside();
  // The guide opening through the plate and the straight section.
  if (throat_z > 0)
    translate([-guide_width / 2, -guide_height / 2, -overlap])
      cube([guide_width, guide_height, throat_z + 2 * overlap]);
  if (flange && bolt_holes)
    for (hole = hole_centres)
      translate([hole[0], hole[1], -overlap])
        cylinder(d = hole_diameter, h = flange_thickness + 2 * overlap, $fn = hole_segments);
}
)";

}  // namespace

// Throws std::invalid_argument for refused sizes before the first character is written, and
// std::runtime_error when the stream has failed, by which time part of the text may be out.
void write_openscad(std::ostream& out, const HornDimensions& horn, double wall_mm,
                    const std::optional<FlangePlate>& flange) {
  // Called only for its exceptions; the returned solid is dropped because the model text works out
  // the same heights itself.
  horn_solid(horn, wall_mm, flange);  // refuses what the mesh refuses
  // The plate variables are written even without a flange, so that setting flange to true in the
  // .scad gives a usable plate. The argument of value_or is evaluated in either case, so
  // default_flange also runs when a flange was given.
  const FlangePlate plate = flange.value_or(default_flange(horn.guide_width_mm, horn.guide_height_mm, wall_mm));
  // A given flange has already passed inside horn_solid; this covers the default plate, which
  // horn_solid never saw.
  check_flange(plate, horn, wall_mm);

  // The cutting flare runs past both ends by the model's overlap, with its widths continued along
  // the slope so that the sizes on the real planes stay exact. With A = 80, a = 20 and L = 100 the
  // slope is 0.6: the cutter is 80.006 wide at 0.01 beyond the mouth and 80 on the mouth plane
  // itself.
  out << "// KALVEN pyramidal horn body. All sizes in mm.\n"
      << "// The flange's back face lies on z = 0, the aperture on\n"
      << "// z = flange_thickness + throat_section + axial_length.\n\n"
      << "// Inside of the horn\n"
      << "aperture_width = " << decimal(horn.aperture_width_mm) << ";   // A, along the guide's broad side\n"
      << "aperture_height = " << decimal(horn.aperture_height_mm) << ";  // B, along the guide's narrow side\n"
      << "guide_width = " << decimal(horn.guide_width_mm) << ";      // a, the guide's inside broad side\n"
      << "guide_height = " << decimal(horn.guide_height_mm) << ";     // b, the guide's inside narrow side\n"
      << "axial_length = " << decimal(horn.axial_length_mm) << ";     // L, throat plane to aperture plane\n"
      << "wall = " << decimal(wall_mm) << ";  // wall thickness measured across the axis\n"
      << "// Straight section of the guide's inside size between the flange and the\n"
      << "// throat. Its default is the least length that keeps the flared walls out of\n"
      << "// the room a bolt needs over the flange face around each hole: a circle of\n"
      << "// radius d about the hole (a hex nut across corners, ISO 4032) up to\n"
      << "// max(3, 1.8 d) over the face (the nut's height 0.8 d plus d); d the hole diameter.\n"
      << "throat_section = " << decimal(horn.throat_section_mm) << ";\n\n"
      << "// Flange plate at the section's foot. Its default comes from a design rule,\n"
      << "// not a standard flange: hole d = 0.3 b (to 0.1 mm, at least 2 mm), a band 3 d\n"
      << "// wide around the outer throat (a + 2 wall) x (b + 2 wall), a hole in the\n"
      << "// middle of each corner of the band, thickness max(3, 2 wall).\n"
      << "// Match the holes to the flange this plate meets (--flange-holes).\n"
      << "flange = " << (flange ? "true" : "false") << ";\n"
      << "flange_width = " << decimal(plate.width_mm) << ";\n"
      << "flange_height = " << decimal(plate.height_mm) << ";\n"
      << "flange_thickness = " << decimal(plate.thickness_mm) << ";\n"
      << "hole_diameter = " << decimal(plate.hole_diameter_mm) << ";\n"
      << "hole_pitch_x = " << decimal(plate.hole_pitch_x_mm) << ";  // hole centre to centre along the broad side\n"
      << "hole_pitch_y = " << decimal(plate.hole_pitch_y_mm) << ";  // hole centre to centre along the narrow side\n"
      << "hole_count = " << plate.hole_count << ";  // 4: the pitch rectangle's corners; 8: its side middles too\n"
      << "bolt_holes = true;  // false leaves the holes out\n"
      << "hole_segments = " << kBoltHoleSegments << ";  // sides of each hole's polygon, as in the STL\n"
      << kModel;
  // One test at the end is enough, since a stream's failure state persists and later insertions do
  // nothing.
  if (!out) throw std::runtime_error("could not write the OpenSCAD file");
}

}  // namespace kalven::fabrication
