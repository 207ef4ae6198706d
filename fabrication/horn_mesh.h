// The horn body as a closed triangle mesh for 3D printing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "fabrication/flange.h"
#include "fabrication/horn_dimensions.h"

namespace kalven::fabrication {

// An indexed triangle mesh, mm. Every triangle's corners run counter-clockwise
// seen from outside the solid (right-hand rule: the normal points out), and
// every edge is shared by exactly two triangles, once each way.
struct Mesh {
  std::vector<Point3> vertices;
  std::vector<std::array<std::uint32_t, 3>> triangles;
};

// The printed horn: walls `wall_mm` thick measured across the axis around the
// inside faces (outer mouth (A + 2 w) by (B + 2 w), outer throat (a + 2 w) by
// (b + 2 w)), a straight section of the guide's inside size the horn's
// throat_section_mm long below the throat, and with a flange a plate at its
// foot that carries the guide opening a x b and the bolt holes (polygons of
// kBoltHoleSegments sides, as OpenSCAD's $fn draws them). The sizes along
// the axis are horn_solid's: the flange's back face on z = 0, the aperture on
// z = thickness + section + L; without a flange the section's foot on z = 0.
// Throws what horn_solid throws.
Mesh horn_body_mesh(const HornDimensions& horn, double wall_mm, const std::optional<FlangePlate>& flange);

}  // namespace kalven::fabrication
