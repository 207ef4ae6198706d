// OpenSCAD source of the horn body: the solid the STL describes, with its
// sizes as variables at the top for the builder to change.
#pragma once

#include <optional>
#include <ostream>

#include "fabrication/flange.h"
#include "fabrication/horn_dimensions.h"

namespace kalven::fabrication {

// Writes a parametric .scad file of the body horn_body_mesh builds from the
// same arguments, bolt holes included (`bolt_holes = false` in the file
// leaves them out). Without a flange the plate's variables still carry the
// default_flange rule's values, with `flange = false`. Throws what
// horn_body_mesh throws for the same arguments, and std::runtime_error when
// the stream fails.
void write_openscad(std::ostream& out, const HornDimensions& horn, double wall_mm,
                    const std::optional<FlangePlate>& flange);

}  // namespace kalven::fabrication
