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
// (b + 2 w)), and with a flange a plate at the throat that carries the guide
// opening a x b and the bolt holes (polygons of kBoltHoleSegments sides, as
// OpenSCAD's $fn draws them). The flange's back face lies on z = 0 and the
// aperture on z = thickness + L; without a flange the throat lies on z = 0.
// Throws std::invalid_argument for a horn check_dimensions refuses, a wall
// that is not positive, or a flange check_flange refuses.
Mesh horn_body_mesh(const HornDimensions& horn, double wall_mm, const std::optional<FlangePlate>& flange);

}  // namespace kalven::fabrication
