// The full-wave model of a pyramidal horn for the FDTD solver: a quarter of
// the horn cut by its two planes of symmetry, perfectly conducting walls from
// a straight feed guide through the flare to the aperture, a TE-10 port in
// the guide, air around the aperture inside an absorbing boundary, and a
// near-field box for the far-field transform. Lengths in mm, frequencies in
// GHz; the frame is fabrication's: x along the guide's broad side, y along
// its narrow side, z along the axis with the throat plane at z = 0 and the
// aperture at z = L.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fabrication/horn_dimensions.h"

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
// once per z cell with its corners on the face.
struct MeshDensity {
  double cells_per_wavelength;
  double wall_cells_per_wavelength;
};

MeshDensity mesh_density(MeshLevel level);

// An axis-aligned box, mm.
struct Box {
  fabrication::Point3 low;
  fabrication::Point3 high;
};

// A solid with six faces given by its four corners on the plane z = low and
// its four on z = high, each set counter-clockwise seen from +z: a sloped
// wall of the flare. Faces are planar because each wall's faces are.
struct Hexahedron {
  std::array<fabrication::Point3, 4> near_corners;
  std::array<fabrication::Point3, 4> far_corners;
};

// A boundary of the computational domain.
enum class Boundary {
  electric_wall,  // perfect electric conductor: tangential E vanishes
  magnetic_wall,  // perfect magnetic conductor: tangential H vanishes
  absorbing,      // perfectly matched layer, eight cells thick
};

inline constexpr int32_t kAbsorbingLayerCells = 8;

// The model's revision, raised with every change that moves its figures, so
// that stored runs tell which model made them. 2: the magnetic symmetry wall
// on its plane and walls of one thickness at every mesh level (1: the grid
// starting on the plane, which put the wall half a cell inside it, and walls
// two cells of each level thick).
inline constexpr int32_t kModelRevision = 2;

inline constexpr size_t kVoltagePlanes = 3;

struct HornModel {
  fabrication::HornDimensions horn;
  std::vector<double> frequencies_ghz;  // ascending
  MeshLevel level;
  MeshDensity density;  // the level's, or other cells for a study of the mesh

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

  Box domain;          // from half a cell below x = 0, where the solver applies the magnetic wall on x = 0
  Box near_field_box;  // open on the symmetry planes and behind the horn
  // Boundaries of the faces x min, x max, y min, y max, z min, z max.
  std::array<Boundary, 6> boundaries;
  std::array<std::vector<double>, 3> lines_mm;  // x, y and z mesh lines

  double pulse_centre_ghz;      // Gaussian excitation covering the band
  double pulse_half_width_ghz;  // its 20 dB half-width
  double end_energy_db;         // the run ends once the field energy has fallen this far (negative)
  int64_t maximum_timesteps;
};

// The model of a horn over frequencies (GHz, ascending, each above the
// guide's TE-10 cutoff) at a mesh level. Throws std::invalid_argument for
// dimensions fabrication::check_dimensions refuses, no frequencies, or a
// frequency at or below cutoff.
HornModel horn_model(const fabrication::HornDimensions& horn, const std::vector<double>& frequencies_ghz,
                     MeshLevel level);
// The same with other cells than the level's (each positive), for studies of
// the mesh's convergence.
HornModel horn_model(const fabrication::HornDimensions& horn, const std::vector<double>& frequencies_ghz,
                     MeshLevel level, const MeshDensity& density);

// Cells of the grid.
int64_t cell_count(const HornModel& model);

// Memory the solver needs for the model, bytes: fields, update coefficients
// and absorbing-layer state per cell, and the near-field samples.
int64_t estimated_memory_bytes(const HornModel& model);

// Free-space wavelength, mm, at a frequency in GHz.
double wavelength_mm(double frequency_ghz);

// Guide wavelength of TE-10, mm, in a guide of broad side a_mm at a frequency above cutoff.
double guide_wavelength_mm(double frequency_ghz, double a_mm);

}  // namespace kalven::simulation
