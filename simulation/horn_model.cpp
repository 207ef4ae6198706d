#include "simulation/horn_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "simulation/mesh_lines.h"

namespace kalven::simulation {

namespace {

using fabrication::Point3;

// Speed of light in vacuum, mm per ns (exact by the SI definition of the metre):
// a wavelength in mm is this over a frequency in GHz.
constexpr double kLightSpeedMmPerNs = 299.792458;

// Cells per wavelength at the highest frequency for each level: along every
// axis, and the finest cell across the sloped E-plane walls (the staircase
// there follows the wall, one step per z cell, so the second figure only
// bounds the steps of walls that barely slope). Checked by the convergence
// study of bench/simulation_convergence on kalven's WR-90 designs
// (docs/accuracy.md, "The model against openEMS").
constexpr MeshDensity kCoarse{15.0, 40.0};
constexpr MeshDensity kNormal{20.0, 80.0};
constexpr MeshDensity kFine{25.0, 160.0};

// A mesh line meant to lie on a wall's face is moved this share of the cell
// into the metal: a grid node exactly on a sloped face is inside or outside
// by the rounding of the solver's inside test, and a row of such nodes at the
// aperture's rim moved the directivity by 0.05 dB between two meshes 1e-5 mm
// apart.
constexpr double kIntoMetalShare = 1e-4;

// Wall thickness across its own plane, in cells of the coarse level along the
// axis it is measured along, plus the wall's rise over one such cell along z:
// every column of cells that crosses a sloped wall then meets at least one
// conducting edge, at the coarse level and so at every finer one, and the
// walls are the same at every level. Walls of each level's own cells thinned
// as the mesh refined and moved the 15 dB WR-90 design at 10 GHz by 0.14 dB
// from the coarse mesh to 50 cells a wavelength; walls of the coarse level's
// thickness at every mesh moved it by 0.03 dB.
constexpr double kWallCells = 2.0;

// Air between the horn and the absorbing layer: a quarter of the longest
// wavelength (the layer absorbs the near field poorly any closer).
constexpr double kClearanceWavelengths = 0.25;

// openEMS 0.0.35 applies the magnetic wall of the domain's low x face half a
// cell inside the domain, on the first line of the dual grid, where it sets
// the tangential H to zero. So the first two x lines lie half a cell either
// side of the symmetry plane x = 0, and the wall acts on the plane. Measured
// in WR-90's feed guide at the fine mesh over 10 to 14 GHz: with the grid
// starting on the plane, the TE-10 phase constant read from the voltage
// planes was that of a guide 22.07 to 22.19 mm wide (22.86 mm built, the
// first x cell 0.82 mm); straddling the plane it is 22.89 to 23.03 mm, the
// rest being the mesh's dispersion. An open-ended WR-90 guide modelled this
// way radiates as a model of its whole width (no magnetic wall) does, within
// 0.003 dB at the coarse, normal and fine meshes; starting on the plane it
// stood 0.17 dB higher at the coarse mesh and 0.11 dB at the fine one. The
// near-field faces start on the domain's face, and the transform mirrors
// them about x = 0.
constexpr double kSymmetryPlaneCellShare = 0.5;

// Cells between the horn and the near-field box, and between the box and the layer.
constexpr double kNearFieldGapCells = 3.0;

// The excitation plane lies this many cells before the first voltage plane,
// and two cells of guide separate it from the absorbing layer behind it.
constexpr double kPortCells = 5.0;
constexpr double kBehindPortCells = 2.0;

// The straight guide ahead of the throat is at least this many TE-10 guide
// wavelengths at the lowest frequency long, so that the modes the throat
// excites beyond TE-10 have died away at the voltage planes (the last lies at
// least half a guide wavelength from the throat; what is left of them there
// the TE-10 weighting of the voltage integral rejects, the modes being
// orthogonal).
constexpr double kFeedGuideWavelengths = 1.0;

// The Gaussian pulse's 20 dB half-width is this many times half the band, so
// that the band's edges lie within 2.2 dB of its peak (20 dB over the factor
// squared; the cutoff margin below can narrow it: over 10 to 14 GHz in WR-90
// the edges lie 3.1 dB down). With the edges 9 dB down
// (a factor 1.5) the README's horn read 20.71 and 20.35 dBi at 14 GHz on the
// normal and fine meshes of a 10 to 14 GHz run, against 20.54 and 20.60 when
// run at 14 GHz alone, and 20.55 on the normal mesh with this factor. The
// half-width is at least this share of its centre frequency (a single
// frequency still needs a pulse), and its low edge stays this far above the
// TE-10 cutoff: energy near cutoff travels slowly and would hold the run up.
constexpr double kPulseWidthPerHalfBand = 3.0;
constexpr double kSmallestPulseShare = 0.15;
constexpr double kPulseCutoffMargin = 1.05;

// The run ends when the field energy has fallen 60 dB below its peak: the
// fields are then a thousandth of theirs at the peak, so the spectra the run
// leaves out move the directivity by under 0.01 dB (ending at -40 dB, a
// hundredth, read it 0.04 to 0.10 dB low on the README's horn).
constexpr double kEndEnergyDb = -60.0;

// Longest run allowed, in pulse lengths plus transits of the domain: far
// beyond what a horn needs to ring down, it only stops a model that never does.
constexpr double kPulseLengthPerHalfWidth = 2.0 * 9.0 / (2.0 * std::numbers::pi);  // openEMS' Gaussian: 9/(2 pi fc) each side
constexpr double kMaximumTransits = 40.0;

// Memory per cell, bytes: six field components and their twelve update
// coefficients in single precision (72 bytes), the operator's equivalent
// circuit kept while it is built (48 bytes), the absorbing layer and vector
// padding; measured 190 bytes per cell (peak resident size) on the README's
// horn at the coarse mesh.
constexpr int64_t kBytesPerCell = 200;

double cutoff_ghz(double a_mm) { return kLightSpeedMmPerNs / (2.0 * a_mm); }

// Spacing of the port's voltage planes, mm: the TE-10 phase step between two
// of them, beta d, is a quarter turn at the mean of the band's lowest and
// highest beta, d = pi / (beta_low + beta_high). Across the band it then
// stays as far from 0 and from a half turn as it can, where three planes
// could not tell the incident wave from the reflected one (over 10 to 14 GHz
// in WR-90 it runs from 0.38 to 0.62 of a half turn). Two steps take at most
// half a guide wavelength at the lowest frequency.
double voltage_plane_spacing_mm(double lowest_ghz, double highest_ghz, double a_mm) {
  return 1.0 / (2.0 / guide_wavelength_mm(lowest_ghz, a_mm) + 2.0 / guide_wavelength_mm(highest_ghz, a_mm));
}

double axis_extent(const std::vector<double>& lines) { return lines.back() - lines.front(); }

double smallest_cell(const std::vector<double>& lines) {
  double smallest = axis_extent(lines);
  for (size_t i = 1; i < lines.size(); ++i) smallest = std::min(smallest, lines[i] - lines[i - 1]);
  return smallest;
}

}  // namespace

std::string_view mesh_level_name(MeshLevel level) {
  switch (level) {
    case MeshLevel::coarse:
      return "coarse";
    case MeshLevel::normal:
      return "normal";
    case MeshLevel::fine:
      return "fine";
  }
  return "normal";
}

std::optional<MeshLevel> mesh_level_named(std::string_view name) {
  for (const MeshLevel level : kMeshLevels) {
    if (mesh_level_name(level) == name) return level;
  }
  return std::nullopt;
}

MeshDensity mesh_density(MeshLevel level) {
  switch (level) {
    case MeshLevel::coarse:
      return kCoarse;
    case MeshLevel::normal:
      return kNormal;
    case MeshLevel::fine:
      return kFine;
  }
  return kNormal;
}

double wavelength_mm(double frequency_ghz) { return kLightSpeedMmPerNs / frequency_ghz; }

double guide_wavelength_mm(double frequency_ghz, double a_mm) {
  const double ratio = cutoff_ghz(a_mm) / frequency_ghz;
  return wavelength_mm(frequency_ghz) / std::sqrt(1.0 - ratio * ratio);
}

HornModel horn_model(const fabrication::HornDimensions& horn, const std::vector<double>& frequencies_ghz,
                     MeshLevel level) {
  return horn_model(horn, frequencies_ghz, level, mesh_density(level));
}

HornModel horn_model(const fabrication::HornDimensions& horn, const std::vector<double>& frequencies_ghz,
                     MeshLevel level, const MeshDensity& density) {
  if (!(density.cells_per_wavelength > 0.0) || !(density.wall_cells_per_wavelength > 0.0)) {
    throw std::invalid_argument("a mesh needs a positive number of cells per wavelength");
  }
  fabrication::check_dimensions(horn);
  if (frequencies_ghz.empty()) throw std::invalid_argument("the model needs at least one frequency");
  if (!std::is_sorted(frequencies_ghz.begin(), frequencies_ghz.end())) {
    throw std::invalid_argument("the model's frequencies must ascend");
  }
  const double cutoff = cutoff_ghz(horn.guide_width_mm);
  const double lowest = frequencies_ghz.front();
  const double highest = frequencies_ghz.back();
  if (!(lowest > cutoff)) throw std::invalid_argument("every frequency must lie above the guide's TE-10 cutoff");

  HornModel model;
  model.horn = horn;
  model.frequencies_ghz = frequencies_ghz;
  model.level = level;
  model.density = density;

  const double cell = wavelength_mm(highest) / density.cells_per_wavelength;
  const double wall_cell = wavelength_mm(highest) / density.wall_cells_per_wavelength;
  const double a = horn.guide_width_mm / 2.0;  // half sizes: the quarter model's extents
  const double b = horn.guide_height_mm / 2.0;
  const double A = horn.aperture_width_mm / 2.0;
  const double B = horn.aperture_height_mm / 2.0;
  const double L = horn.axial_length_mm;
  const double h_slope = (A - a) / L;
  const double e_slope = (B - b) / L;
  const double coarse_cell =
      wavelength_mm(highest) / std::min(kCoarse.cells_per_wavelength, density.cells_per_wavelength);
  const double coarse_wall_cell =
      wavelength_mm(highest) / std::min(kCoarse.wall_cells_per_wavelength, density.wall_cells_per_wavelength);
  const double tx = kWallCells * coarse_cell + h_slope * coarse_cell;
  const double ty = kWallCells * coarse_wall_cell + e_slope * coarse_cell;
  model.wall_across_x_mm = tx;
  model.wall_across_y_mm = ty;

  model.straight_guide_mm =
      std::max(horn.throat_section_mm, kFeedGuideWavelengths * guide_wavelength_mm(lowest, horn.guide_width_mm));
  const double plane_spacing = voltage_plane_spacing_mm(lowest, highest, horn.guide_width_mm);
  for (size_t i = 0; i < kVoltagePlanes; ++i) {
    model.voltage_planes_z_mm[i] = -model.straight_guide_mm + static_cast<double>(i) * plane_spacing;
  }
  model.excitation_z_mm = model.voltage_planes_z_mm[0] - kPortCells * cell;
  const double layer = kAbsorbingLayerCells * cell;
  const double clearance = kClearanceWavelengths * wavelength_mm(lowest);
  const double gap = kNearFieldGapCells * cell;
  const double low_z = model.excitation_z_mm - kBehindPortCells * cell - layer;

  const double outer_x = A + tx;
  const double outer_y = B + ty;
  const double low_x = -kSymmetryPlaneCellShare * cell;
  model.domain = {{low_x, 0.0, low_z},
                  {outer_x + std::max(clearance, 2.0 * gap) + layer, outer_y + std::max(clearance, 2.0 * gap) + layer,
                   L + std::max(clearance, 2.0 * gap) + layer}};
  model.near_field_box = {{low_x, 0.0, model.voltage_planes_z_mm[0]}, {outer_x + gap, outer_y + gap, L + gap}};
  model.boundaries = {Boundary::magnetic_wall, Boundary::absorbing, Boundary::electric_wall,
                      Boundary::absorbing,     Boundary::absorbing, Boundary::absorbing};

  model.guide_walls = {
      {{a, 0.0, low_z}, {a + tx, b + ty, 0.0}},  // H-plane wall, along the narrow side
      {{0.0, b, low_z}, {a + tx, b + ty, 0.0}},  // E-plane wall, along the broad side
  };
  model.flare_walls = {
      {{Point3{a, 0.0, 0.0}, Point3{a + tx, 0.0, 0.0}, Point3{a + tx, b + ty, 0.0}, Point3{a, b + ty, 0.0}},
       {Point3{A, 0.0, L}, Point3{A + tx, 0.0, L}, Point3{A + tx, B + ty, L}, Point3{A, B + ty, L}}},
      {{Point3{0.0, b, 0.0}, Point3{a + tx, b, 0.0}, Point3{a + tx, b + ty, 0.0}, Point3{0.0, b + ty, 0.0}},
       {Point3{0.0, B, L}, Point3{A + tx, B, L}, Point3{A + tx, B + ty, L}, Point3{0.0, B + ty, L}}},
  };

  // Along z the flare is cut in equal cells, and its last line lies just
  // inside the rim. Across y a line follows the E-plane wall's inner face at
  // every z line of the flare, just inside the metal, so the wall's staircase
  // has a corner on the true face at each step: its steps are regular, and it
  // converges to the face as the cell shrinks instead of jumping with the
  // rounding of each step to the nearest line. No y cell in that region is
  // finer than the level's resolution across the wall, or than one step's
  // rise, whichever is larger (finer lines between the steps would shrink the
  // time step and leave the staircase as it is).
  const double into_metal = kIntoMetalShare * cell;
  const double rim_z = L - into_metal;
  std::vector<double> z_fixed{low_z, model.excitation_z_mm, 0.0, rim_z, model.near_field_box.high.z,
                              model.domain.high.z};
  z_fixed.insert(z_fixed.end(), model.voltage_planes_z_mm.begin(), model.voltage_planes_z_mm.end());
  model.lines_mm[2] = mesh_lines(z_fixed, {cell, {}});
  std::vector<double> y_fixed{0.0, b, outer_y - into_metal * (1.0 + e_slope), model.near_field_box.high.y,
                              model.domain.high.y};
  double flare_cell = 0.0;
  for (size_t i = 0; i < model.lines_mm[2].size(); ++i) {
    const double z = model.lines_mm[2][i];
    if (z > 0.0 && z <= rim_z) {
      y_fixed.push_back(b + e_slope * z + into_metal);
      flare_cell = std::max(flare_cell, z - model.lines_mm[2][i - 1]);
    }
  }
  const double across_e_walls_cell = std::max(wall_cell, e_slope * flare_cell * (1.0 + kIntoMetalShare));
  model.lines_mm[1] = mesh_lines(y_fixed, {cell, {{b, outer_y, across_e_walls_cell}}});
  std::vector<double> x_fixed{low_x, -low_x, a, a + tx, A + into_metal, outer_x - into_metal * (1.0 + h_slope),
                              model.near_field_box.high.x, model.domain.high.x};
  model.lines_mm[0] = mesh_lines(x_fixed, {cell, {}});

  model.pulse_centre_ghz = (lowest + highest) / 2.0;
  model.pulse_half_width_ghz =
      std::min(std::max(kPulseWidthPerHalfBand * (highest - lowest) / 2.0, kSmallestPulseShare * model.pulse_centre_ghz),
               model.pulse_centre_ghz - kPulseCutoffMargin * cutoff);
  model.end_energy_db = kEndEnergyDb;

  // Courant's limit of the time step on the smallest cells, ns.
  double inverse_squares = 0.0;
  for (const std::vector<double>& lines : model.lines_mm) inverse_squares += 1.0 / std::pow(smallest_cell(lines), 2);
  const double step_ns = 1.0 / (kLightSpeedMmPerNs * std::sqrt(inverse_squares));
  const double transit_ns =
      (axis_extent(model.lines_mm[0]) + axis_extent(model.lines_mm[1]) + axis_extent(model.lines_mm[2])) /
      kLightSpeedMmPerNs;
  const double pulse_ns = kPulseLengthPerHalfWidth / model.pulse_half_width_ghz;
  model.maximum_timesteps = static_cast<int64_t>(std::ceil((pulse_ns + kMaximumTransits * transit_ns) / step_ns));
  return model;
}

int64_t cell_count(const HornModel& model) {
  int64_t cells = 1;
  for (const std::vector<double>& lines : model.lines_mm) cells *= static_cast<int64_t>(lines.size());
  return cells;
}

int64_t estimated_memory_bytes(const HornModel& model) { return cell_count(model) * kBytesPerCell; }

}  // namespace kalven::simulation
