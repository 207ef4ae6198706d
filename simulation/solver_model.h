// What the FDTD solver is given, whatever it models: the rectilinear grid and
// its boundaries, conducting solids, soft sources, probes and field dumps, the
// excitation's pulse and the run's end. A horn's model (horn_model.h) and the
// chain's check on sources of known radiation (source_model.h) are written
// as one of these. Lengths in mm, frequencies in GHz.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fabrication/horn_dimensions.h"

namespace kalven::simulation {

// An axis-aligned box, mm; a plane or a line when it is flat along axes.
struct Box {
  fabrication::Point3 low;
  fabrication::Point3 high;
};

// A solid with six faces given by its four corners on the plane z = low and
// its four on z = high, each set counter-clockwise seen from +z: a sloped
// wall of a flare. Its faces must be planar.
struct Hexahedron {
  std::array<fabrication::Point3, 4> near_corners;
  std::array<fabrication::Point3, 4> far_corners;
};

// A face of a near-field box: the plane, its normal's axis and the sense of
// the outward normal along it.
struct BoxFace {
  Box plane;
  int normal_axis;
  double outward;
};

// A boundary of the computational domain.
enum class Boundary {
  electric_wall,  // perfect electric conductor: tangential E vanishes
  magnetic_wall,  // perfect magnetic conductor: tangential H vanishes
  absorbing,      // perfectly matched layer, kAbsorbingLayerCells thick
};

inline constexpr int32_t kAbsorbingLayerCells = 8;

// A soft source: the excitation's pulse added to E along `axis` on the
// grid's edges in `region`, weighted by `weight`, an expression in the
// grid's coordinates x, y and z (mm), such as "cos(0.137*x)".
struct SoftSource {
  Box region;
  int axis;
  std::string weight;
};

// The voltage of a waveguide mode on a cross-section: the integral of E
// weighted by the mode's field (E along y, `mode_function` in x, y and z),
// recorded at every time step in a text file of that name.
struct ModeVoltageProbe {
  std::string name;
  Box plane;
  std::string mode_function;
};

// E or H in the frequency domain at the model's frequencies, interpolated to
// the grid's nodes, on planes (one HDF5 file each).
struct FieldDump {
  std::string name;
  bool magnetic;
  std::vector<Box> planes;
};

struct SolverModel {
  std::vector<double> frequencies_ghz;  // of the dumps, ascending
  std::array<std::vector<double>, 3> lines_mm;  // x, y and z grid lines
  std::array<Boundary, 6> boundaries;  // x min, x max, y min, y max, z min, z max
  std::vector<Box> metal_boxes;
  std::vector<Hexahedron> metal_solids;
  std::vector<SoftSource> sources;
  std::vector<ModeVoltageProbe> probes;
  std::vector<FieldDump> dumps;
  double pulse_centre_ghz;      // Gaussian excitation covering the band
  double pulse_half_width_ghz;  // its 20 dB half-width
  double end_energy_db;         // the run ends once the field energy has fallen this far (negative)
  int64_t maximum_timesteps;
};

// The excitation's Gaussian pulse for a band: its spectrum within about 3 dB
// of its peak across the band, its low 20 dB edge kept above
// `lowest_edge_ghz` (energy near a guide's cutoff travels slowly and would
// hold the run up).
struct Excitation {
  double pulse_centre_ghz;
  double pulse_half_width_ghz;
};

// A run ends once the field energy has fallen this far below its peak, dB: a
// thousandth of the fields, so the spectra the run leaves out move the
// directivity by under 0.01 dB (docs/accuracy.md; ending at -40 dB read it
// 0.04 to 0.10 dB low on the README's horn).
inline constexpr double kEndEnergyDb = -60.0;

Excitation band_excitation(double lowest_ghz, double highest_ghz, double lowest_edge_ghz);

// The longest run allowed on a grid for a pulse, in time steps: the pulse's
// length plus forty transits of the domain, far beyond what a model needs
// to ring down; it only stops one that never does.
int64_t longest_run_timesteps(const std::array<std::vector<double>, 3>& lines_mm, double pulse_half_width_ghz);

// Cells of the grid.
int64_t cell_count(const SolverModel& model);

// Memory the solver needs for the model, bytes: fields, update coefficients
// and absorbing-layer state per cell.
int64_t estimated_memory_bytes(const SolverModel& model);

// The solver's time step, ns: Courant's limit on the grid's smallest cells.
double time_step_ns(const std::array<std::vector<double>, 3>& lines_mm);

// The file of plane n of a dump: <name>_<n>.h5, or <name>.h5 for a dump of
// one plane, as the solver names them.
std::string dump_file_name(const FieldDump& dump, size_t plane);

}  // namespace kalven::simulation
