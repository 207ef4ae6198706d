// The model and the far-field transform as the openEMS programs read them:
// the FDTD run (openEMS <file>) in CSXCAD's XML with its <FDTD> settings, and
// openEMS' own near-field to far-field transform (nf2ff <file>) for a horn's
// model exported to run by hand. Written as openEMS 0.0.35, the version
// Debian ships, reads them.
#pragma once

#include <ostream>

#include "simulation/horn_model.h"
#include "simulation/solver_model.h"

namespace kalven::simulation {

// The FDTD run in openEMS' XML.
void write_openems_xml(std::ostream& out, const SolverModel& model);

// openEMS' own far-field transform of a horn model's near-field dumps at
// theta 0 to 180 and phi 0 to 90 degrees by one degree, mirrored by the
// symmetry planes, written to far_field.h5. kalven-kit computes the far
// field with its own transform.
void write_nf2ff_xml(std::ostream& out, const HornModel& model);

}  // namespace kalven::simulation
