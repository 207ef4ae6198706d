// The full-wave model of a pyramidal horn for the FDTD solver: perfectly
// conducting walls from a straight feed guide through the flare to the
// aperture, a TE-10 port in the guide, air around the aperture inside an
// absorbing boundary, a near-field box for the far-field transform and a
// cross-section of the guide whose power flow is what the horn accepts.
// Normally a quarter of the horn, cut by its two planes of symmetry; for
// checks of those planes, the whole horn. Lengths in mm, frequencies in GHz;
// the frame is fabrication's: x along the guide's broad side, y along its
// narrow side, z along the axis with the throat plane at z = 0 and the
// aperture at z = L.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fabrication/horn_dimensions.h"
#include "simulation/near_field.h"
#include "simulation/solver_model.h"

namespace kalven::simulation {

// How finely the model is meshed.
enum class MeshLevel { coarse, normal, fine };

inline constexpr std::array<MeshLevel, 3> kMeshLevels{MeshLevel::coarse, MeshLevel::normal, MeshLevel::fine};

// "coarse", "normal", "fine".
std::string_view mesh_level_name(MeshLevel level);

// The level of that name; nothing for another name.
std::optional<MeshLevel> mesh_level_named(std::string_view name);

// A level's cells, in cells per free-space wavelength at the highest
// frequency: along every axis, and the finest across the sloped E-plane walls
// (the top and bottom walls, that flare along y). Across those walls a mesh
// line follows the wall's face at every z line, so their staircase steps
// once per z cell with its corners on the face. The levels are geometrically
// similar: each refines the one before by the same ratio in every cell, and
// every length of the model but the cells (walls, clearances, the near-field
// box, the port) is the same at each.
struct MeshDensity {
  double cells_per_wavelength;
  double wall_cells_per_wavelength;
};

MeshDensity mesh_density(MeshLevel level);

// The ratio of the cells of one level to the next finer one's.
double level_refinement_ratio();

// The model's revision, raised with every change that moves its figures, so
// that stored runs tell which model made them. 3: geometrically similar
// levels (14, 20 and 28 cells a wavelength, every length but the cells fixed
// in mm), the far field from the model's own transform with the symmetry
// planes' fields restored and a quadrature over the whole sphere, the power
// the horn accepts from the guide's power flow. 2: the magnetic symmetry
// wall on its plane and walls of one thickness at every mesh level. 1: the
// grid starting on the plane, which put the wall half a cell inside it, and
// walls two cells of each level thick.
inline constexpr int32_t kModelRevision = 3;

inline constexpr size_t kVoltagePlanes = 3;

// How much of the horn the model holds.
enum class ModelExtent {
  quarter,  // x >= 0, y >= 0: a magnetic wall on x = 0, an electric wall on y = 0
  whole,    // no symmetry plane: for checks of the quarter model's
};

// The lengths and the limit a mesh study leaves the same at every level, so
// that their own error shows in none: bench/full_wave_chain checks each by
// doubling it (docs/accuracy.md).
struct ModelMargins {
  double clearance_wavelengths = 0.25;  // air between the horn and the absorbing layer, longest wavelengths
  double near_field_gap_cells = 3.0;    // between the horn and the near-field box, reference cells
  double end_energy_db = kEndEnergyDb;  // the field energy's decay that ends the run
};

struct HornModel {
  fabrication::HornDimensions horn;
  std::vector<double> frequencies_ghz;  // ascending
  MeshLevel level;
  MeshDensity density;  // the level's, or other cells for a study of the mesh
  ModelExtent extent;

  // The conducting walls: axis-aligned boxes (the straight guide) and the
  // sloped walls of the flare.
  std::vector<Box> guide_walls;
  std::vector<Hexahedron> flare_walls;
  double wall_across_x_mm;  // thickness of the H-plane walls (x = const at the throat), along x
  double wall_across_y_mm;  // thickness of the E-plane walls (y = const at the throat), along y

  // The straight guide ahead of the throat (the horn's throat section,
  // lengthened to one guide wavelength at the lowest frequency when shorter)
  // runs from the domain's low z face, through the absorbing layer that
  // takes the wave going back, to the throat at z = 0.
  double straight_guide_mm;
  double excitation_z_mm;  // plane where the TE-10 field is impressed
  // The port's voltage planes, equally spaced from the first (the nearest to
  // the excitation) towards the throat: the TE-10 voltage at three planes
  // separates the incident wave from the reflected one.
  std::array<double, kVoltagePlanes> voltage_planes_z_mm;
  // The guide's cross-section whose power flow, towards the horn, is the
  // power the horn accepts: the last voltage plane.
  double power_plane_z_mm;

  Box domain;  // the quarter's from half a cell below x = 0, where the solver applies the magnetic wall on x = 0
  Box near_field_box;  // open behind the horn (and on the symmetry planes of a quarter)
  std::vector<BoxFace> near_field_faces;  // the faces the transform takes
  // Boundaries of the faces x min, x max, y min, y max, z min, z max.
  std::array<Boundary, 6> boundaries;
  std::array<std::vector<double>, 3> lines_mm;  // x, y and z mesh lines

  double pulse_centre_ghz;      // Gaussian excitation covering the band
  double pulse_half_width_ghz;  // its 20 dB half-width
  double end_energy_db;         // the run ends once the field energy has fallen this far (negative)
  int64_t maximum_timesteps;
};

// The mirrors the model's symmetry planes stand for.
Symmetry model_symmetry(const HornModel& model);

// The guide's cross-section at z, as far as the model holds it (a quarter of
// it in a quarter model).
Box guide_cross_section(const HornModel& model, double z_mm);

// The model of a horn over frequencies (GHz, ascending, each above the
// guide's TE-10 cutoff) at a mesh level. Throws std::invalid_argument for
// dimensions fabrication::check_dimensions refuses, no frequencies, or a
// frequency at or below cutoff.
HornModel horn_model(const fabrication::HornDimensions& horn, const std::vector<double>& frequencies_ghz,
                     MeshLevel level, ModelExtent extent = ModelExtent::quarter);
// The same with other cells than the level's (each positive), for studies of
// the mesh's convergence.
HornModel horn_model(const fabrication::HornDimensions& horn, const std::vector<double>& frequencies_ghz,
                     MeshLevel level, const MeshDensity& density, ModelExtent extent = ModelExtent::quarter,
                     const ModelMargins& margins = {});

// The model as the solver takes it: the walls as metal, a soft TE-10 source
// on the excitation plane, the voltage probes (kVoltageProbeNames) and the
// dumps of the near-field box's faces (kNearFieldDumps, one plane per face
// in the model's order) and of the power plane (kPowerPlaneDumps).
SolverModel solver_model(const HornModel& model);

inline constexpr std::array<std::string_view, kVoltagePlanes> kVoltageProbeNames = {"port_ut1", "port_ut2",
                                                                                     "port_ut3"};
// The names of a pair of dumps of E and H.
struct DumpNames {
  std::string_view e;
  std::string_view h;
};
inline constexpr DumpNames kNearFieldDumps{"nf2ff_E", "nf2ff_H"};
inline constexpr DumpNames kPowerPlaneDumps{"port_E", "port_H"};

}  // namespace kalven::simulation
