// KALVEN pyramidal horn body. All sizes in mm.
// The flange's back face lies on z = 0, the aperture on
// z = flange_thickness + throat_section + axial_length.

// Inside of the horn
aperture_width = 116.72077178955078;   // A, along the guide's broad side
aperture_height = 79.42095947265625;  // B, along the guide's narrow side
guide_width = 22.85999870300293;      // a, the guide's inside broad side
guide_height = 10.15999984741211;     // b, the guide's inside narrow side
axial_length = 128.7521514892578;     // L, throat plane to aperture plane
wall = 2;  // wall thickness measured across the axis
// Straight section of the guide's inside size between the flange and the
// throat. Its default is the least length that keeps the flared walls out of
// the room a bolt needs over the flange face around each hole: a circle of
// radius d about the hole (a hex nut across corners, ISO 4032) up to
// max(3, 1.8 d) over the face (the nut's height 0.8 d plus d); d the hole diameter.
throat_section = 0;

// Flange plate at the section's foot. Its default comes from a design rule,
// not a standard flange: hole d = 0.3 b (to 0.1 mm, at least 2 mm), a band 3 d
// wide around the outer throat (a + 2 wall) x (b + 2 wall), a hole in the
// middle of each corner of the band, thickness max(3, 2 wall).
// Match the holes to the flange this plate meets (--flange-holes).
flange = true;
flange_width = 44.85999870300293;
flange_height = 32.15999984741211;
flange_thickness = 4;
hole_diameter = 3;
hole_pitch_x = 35.85999870300293;  // hole centre to centre along the broad side
hole_pitch_y = 23.15999984741211;  // hole centre to centre along the narrow side
hole_count = 4;  // 4: the pitch rectangle's corners; 8: its side middles too
bolt_holes = true;  // false leaves the holes out
hole_segments = 32;  // sides of each hole's polygon, as in the STL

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
