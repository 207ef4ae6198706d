// The model and the far-field transform as the openEMS programs read them:
// the FDTD run (openEMS <file>) in CSXCAD's XML with its <FDTD> settings, and
// the near-field to far-field transform (nf2ff <file>). Written as openEMS
// 0.0.35, the version Debian ships, reads them.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/horn_model.h"

namespace kalven::simulation {

// Names the solver gives its outputs: the port's voltage probes, one per
// voltage plane in the model's order (text files of time and value), and the
// near-field dumps (HDF5, one file per face of the box: <name>_<face>.h5).
inline constexpr std::array<std::string_view, kVoltagePlanes> kVoltageProbeNames = {"port_ut1", "port_ut2",
                                                                                     "port_ut3"};
inline constexpr std::string_view kNearFieldEName = "nf2ff_E";
inline constexpr std::string_view kNearFieldHName = "nf2ff_H";
inline constexpr int kNearFieldFaces = 3;  // x max, y max, z max: the symmetry planes mirror, the back is open
inline constexpr std::string_view kFarFieldFileName = "far_field.h5";

// The directions the far field is computed at: theta from 0 to 90 degrees in
// `front_step_deg` (the cuts and their beamwidths) and on to 180 degrees in
// `back_step_deg` (only the radiated power), phi from 0 (the H plane, x-z)
// to 90 degrees (the E plane, y-z) in `phi_step_deg`. The quarter of the
// sphere's phi range is enough: both symmetry planes mirror the field. The
// transform's time goes with the number of directions. The power integral
// over phi is the trapezoidal rule over a whole period, exact for the few
// harmonics of cos(phi) a horn's pattern holds.
struct FarFieldGrid {
  double front_step_deg = 1.0;
  double back_step_deg = 5.0;
  double phi_step_deg = 30.0;
};

std::vector<double> theta_angles_deg(const FarFieldGrid& grid);
std::vector<double> phi_angles_deg(const FarFieldGrid& grid);

// The FDTD run in openEMS' XML.
void write_openems_xml(std::ostream& out, const HornModel& model);

// The far-field transform of the near-field dumps over the grid, written to
// kFarFieldFileName in the run's folder; `threads` of nf2ff.
void write_nf2ff_xml(std::ostream& out, const HornModel& model, const FarFieldGrid& grid, int threads);

}  // namespace kalven::simulation
