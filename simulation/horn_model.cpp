#include "simulation/horn_model.h"

#include <algorithm>
#include <charconv>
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
// bounds the steps of walls that barely slope). Each level refines the one
// before by about the square root of two in every cell, so three levels make
// a mesh study whose error estimate is well conditioned (a ratio of at least
// 1.3 between levels, P. J. Roache, Verification and Validation in
// Computational Science and Engineering, Hermosa, 1998; I. B. Celik et al.,
// J. Fluids Eng. 130, 078001, 2008); the studies of docs/accuracy.md measure
// each level's error.
constexpr MeshDensity kCoarse{14.0, 56.0};
constexpr MeshDensity kNormal{20.0, 80.0};
constexpr MeshDensity kFine{28.0, 112.0};
constexpr double kLevelRatio = 1.4;

// Every length of the model but its cells is set in this cell, the coarse
// level's along the axes at the highest frequency, whatever the level: the
// levels differ in their cells only, as a mesh study needs.
constexpr double kReferenceCellsPerWavelength = kCoarse.cells_per_wavelength;
constexpr double kReferenceWallCellsPerWavelength = kCoarse.wall_cells_per_wavelength;

// A mesh line meant to lie on a wall's face is moved this share of the cell
// into the metal: a grid node exactly on a sloped face is inside or outside
// by the rounding of the solver's inside test, and a row of such nodes at the
// aperture's rim moved the directivity by 0.05 dB between two meshes 1e-5 mm
// apart.
constexpr double kIntoMetalShare = 1e-4;

// Wall thickness across its own plane, in reference cells along the axis it
// is measured along, plus the wall's rise over one such cell along z: every
// column of cells that crosses a sloped wall then meets at least one
// conducting edge at the coarse level, and so at every finer one, and the
// walls are the same at every level. Walls of each level's own cells thinned
// as the mesh refined and moved the 15 dB WR-90 design at 10 GHz by 0.14 dB
// from the coarse mesh to 50 cells a wavelength.
constexpr double kWallCells = 2.0;

// openEMS 0.0.35 applies the magnetic wall of the domain's low x face half a
// cell inside the domain, on the first line of the dual grid, where it sets
// the tangential H to zero. So the first two x lines lie half a cell either
// side of the symmetry plane x = 0, and the wall acts on the plane. Measured
// in WR-90's feed guide at 25 cells a wavelength over 10 to 14 GHz: with the
// grid starting on the plane, the TE-10 phase constant read from the voltage
// planes was that of a guide 22.07 to 22.19 mm wide (22.86 mm built, the
// first x cell 0.82 mm); straddling the plane it is 22.89 to 23.03 mm, the
// rest being the mesh's dispersion.
constexpr double kSymmetryPlaneCellShare = 0.5;

// The excitation plane lies this many reference cells before the first
// voltage plane, and this many separate it from the absorbing layer behind it.
constexpr double kPortCells = 5.0;
constexpr double kBehindPortCells = 2.0;

// The straight guide ahead of the throat is at least this many TE-10 guide
// wavelengths at the lowest frequency long, so that the modes the throat
// excites beyond TE-10 have died away at the voltage planes (the last lies at
// least half a guide wavelength from the throat; what is left of them there
// the TE-10 weighting of the voltage integral rejects, the modes being
// orthogonal).
constexpr double kFeedGuideWavelengths = 1.0;

// The excitation's pulse keeps its low 20 dB edge this far above the
// guide's TE-10 cutoff.
constexpr double kPulseCutoffMargin = 1.05;

double wavelength_mm(double frequency_ghz) { return kLightSpeedMmPerNs / frequency_ghz; }

double cutoff_ghz(double a_mm) { return kLightSpeedMmPerNs / (2.0 * a_mm); }

double guide_wavelength_mm(double frequency_ghz, double a_mm) {
  const double ratio = cutoff_ghz(a_mm) / frequency_ghz;
  return wavelength_mm(frequency_ghz) / std::sqrt(1.0 - ratio * ratio);
}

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


// The cells a model is built with, mm: the level's along the axes and across
// the E-plane walls, and the reference cells every other length is set in.
struct Cells {
  double cell;
  double wall_cell;
  double reference;
  double reference_wall;
};

Cells model_cells(const MeshDensity& density, double highest_ghz) {
  const double wavelength = wavelength_mm(highest_ghz);
  return {wavelength / density.cells_per_wavelength, wavelength / density.wall_cells_per_wavelength,
          wavelength / kReferenceCellsPerWavelength, wavelength / kReferenceWallCellsPerWavelength};
}

// The horn's half sizes (the quarter's extents) and its walls' slopes.
struct QuarterHorn {
  double a, b, A, B, L;
  double h_slope, e_slope;  // of the H- and E-plane walls against z
};

QuarterHorn quarter_horn(const fabrication::HornDimensions& horn) {
  const double a = horn.guide_width_mm / 2.0, b = horn.guide_height_mm / 2.0;
  const double A = horn.aperture_width_mm / 2.0, B = horn.aperture_height_mm / 2.0;
  const double L = horn.axial_length_mm;
  return {a, b, A, B, L, (A - a) / L, (B - b) / L};
}

// Stage 1, the walls: the straight guide's two walls from the domain's low
// face to the throat and the flare's two sloped walls, of the reference
// thickness at every level.
void place_walls(HornModel& model, const QuarterHorn& q, const Cells& cells, double low_z) {
  const double tx = kWallCells * cells.reference + q.h_slope * cells.reference;
  const double ty = kWallCells * cells.reference_wall + q.e_slope * cells.reference;
  model.wall_across_x_mm = tx;
  model.wall_across_y_mm = ty;
  const auto [a, b, A, B, L, h_slope, e_slope] = q;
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
}

// Stage 2, the port: the straight guide's length, the voltage planes, the
// power plane and the excitation before them.
void place_port(HornModel& model, const Cells& cells, double lowest_ghz, double highest_ghz) {
  const double a = model.horn.guide_width_mm;
  model.straight_guide_mm =
      std::max(model.horn.throat_section_mm, kFeedGuideWavelengths * guide_wavelength_mm(lowest_ghz, a));
  const double plane_spacing = voltage_plane_spacing_mm(lowest_ghz, highest_ghz, a);
  for (size_t i = 0; i < kVoltagePlanes; ++i) {
    model.voltage_planes_z_mm[i] = -model.straight_guide_mm + static_cast<double>(i) * plane_spacing;
  }
  model.power_plane_z_mm = model.voltage_planes_z_mm.back();
  model.excitation_z_mm = model.voltage_planes_z_mm[0] - kPortCells * cells.reference;
}

// Stage 3, the domain and the near-field box: air of the clearance around
// the horn, the box between the horn and the absorbing layer. Its back face
// is the plane of the first voltage plane outside the feed guide's walls
// (two rectangles): the power the horn sends backwards passes it, and the
// guide's cross-section, whose power flow is what the horn accepts, is left
// open.
void place_domain(HornModel& model, const QuarterHorn& q, const Cells& cells, double lowest_ghz, double low_z,
                  const ModelMargins& margins) {
  const double layer = kAbsorbingLayerCells * cells.cell;
  // The box lies between the horn and the layer; the layer absorbs the near
  // field poorly closer than a quarter of the longest wavelength.
  const double gap = margins.near_field_gap_cells * cells.reference;
  const double clearance = std::max(margins.clearance_wavelengths * wavelength_mm(lowest_ghz), 2.0 * gap);
  const double outer_x = q.A + model.wall_across_x_mm;
  const double outer_y = q.B + model.wall_across_y_mm;
  const double low_x = -kSymmetryPlaneCellShare * cells.cell;
  model.domain = {{low_x, 0.0, low_z},
                  {outer_x + clearance + layer, outer_y + clearance + layer, q.L + clearance + layer}};
  model.near_field_box = {{low_x, 0.0, model.voltage_planes_z_mm[0]}, {outer_x + gap, outer_y + gap, q.L + gap}};
  const Box& box = model.near_field_box;
  model.near_field_faces.clear();
  for (int axis = 0; axis < 3; ++axis) {
    Box face = box;
    (axis == 0 ? face.low.x : axis == 1 ? face.low.y : face.low.z) =
        (axis == 0 ? box.high.x : axis == 1 ? box.high.y : box.high.z);
    model.near_field_faces.push_back({face, axis, 1.0});
  }
  const double guide_outer_x = q.a + model.wall_across_x_mm;
  const double guide_outer_y = q.b + model.wall_across_y_mm;
  const double back = box.low.z;
  model.near_field_faces.push_back({{{guide_outer_x, 0.0, back}, {box.high.x, box.high.y, back}}, 2, -1.0});
  model.near_field_faces.push_back({{{low_x, guide_outer_y, back}, {guide_outer_x, box.high.y, back}}, 2, -1.0});
  model.boundaries = {Boundary::magnetic_wall, Boundary::absorbing, Boundary::electric_wall,
                      Boundary::absorbing,     Boundary::absorbing, Boundary::absorbing};
}

// Stage 4, the mesh lines of each axis. Along z the flare is cut in equal
// cells, and its last line lies just inside the rim. Across y a line follows
// the E-plane wall's inner face at every z line of the flare, just inside the
// metal, so the wall's staircase has a corner on the true face at each step:
// its steps are regular, and it converges to the face as the cell shrinks
// instead of jumping with the rounding of each step to the nearest line. No
// y cell in that region is finer than the level's resolution across the
// wall, or than one step's rise, whichever is larger (finer lines between
// the steps would shrink the time step and leave the staircase as it is).
void place_lines(HornModel& model, const QuarterHorn& q, const Cells& cells) {
  const double into_metal = kIntoMetalShare * cells.cell;
  const double rim_z = q.L - into_metal;
  const Box& domain = model.domain;
  const Box& box = model.near_field_box;
  const double outer_x = q.A + model.wall_across_x_mm;
  const double outer_y = q.B + model.wall_across_y_mm;

  std::vector<double> z_fixed{domain.low.z, model.excitation_z_mm, 0.0, rim_z, box.high.z, domain.high.z};
  z_fixed.insert(z_fixed.end(), model.voltage_planes_z_mm.begin(), model.voltage_planes_z_mm.end());
  model.lines_mm[2] = mesh_lines(z_fixed, {cells.cell, {}});

  double flare_cell = 0.0;
  for (size_t i = 1; i < model.lines_mm[2].size(); ++i) {
    const double z = model.lines_mm[2][i];
    if (z > 0.0 && z <= rim_z) flare_cell = std::max(flare_cell, z - model.lines_mm[2][i - 1]);
  }
  // A step's rise, with room for the lines' offset into the metal: the first
  // step above the guide's top wall, whose line carries no offset, spans
  // one cell, not two halves.
  const double across_e_walls_cell = std::max(cells.wall_cell, q.e_slope * flare_cell + 2.0 * into_metal);
  std::vector<double> y_fixed{0.0, q.b, outer_y - into_metal * (1.0 + q.e_slope), box.high.y, domain.high.y};
  for (const double z : model.lines_mm[2]) {
    const double step_line = q.b + q.e_slope * z + into_metal;
    if (z > 0.0 && z <= rim_z) y_fixed.push_back(step_line);
  }
  model.lines_mm[1] = mesh_lines(y_fixed, {cells.cell, {{q.b, outer_y, across_e_walls_cell}}});

  const double low_x = domain.low.x;
  std::vector<double> x_fixed{low_x,
                              -low_x,
                              q.a,
                              q.a + model.wall_across_x_mm,
                              q.A + into_metal,
                              outer_x - into_metal * (1.0 + q.h_slope),
                              box.high.x,
                              domain.high.x};
  model.lines_mm[0] = mesh_lines(x_fixed, {cells.cell, {}});
}

// The near-field faces on the grid: the solver widens a recorded box to the
// grid lines around it, so a face edge between lines (the back face's edges
// at the guide's outer walls) would make two faces overlap. Each edge moves
// to its nearest line.
double nearest_line(const std::vector<double>& lines, double at) {
  const auto above = std::lower_bound(lines.begin(), lines.end(), at);
  if (above == lines.begin()) return *above;
  if (above == lines.end()) return lines.back();
  return (*above - at < at - *std::prev(above)) ? *above : *std::prev(above);
}

void snap_faces_to_lines(HornModel& model) {
  for (BoxFace& face : model.near_field_faces) {
    for (fabrication::Point3* corner : {&face.plane.low, &face.plane.high}) {
      corner->x = nearest_line(model.lines_mm[0], corner->x);
      corner->y = nearest_line(model.lines_mm[1], corner->y);
      corner->z = nearest_line(model.lines_mm[2], corner->z);
    }
  }
}

// Stage 5, the excitation and the run's end: a Gaussian pulse over the band
// and the longest run allowed.
void set_excitation(HornModel& model, double lowest_ghz, double highest_ghz, double end_energy_db) {
  const Excitation excitation =
      band_excitation(lowest_ghz, highest_ghz, kPulseCutoffMargin * cutoff_ghz(model.horn.guide_width_mm));
  model.pulse_centre_ghz = excitation.pulse_centre_ghz;
  model.pulse_half_width_ghz = excitation.pulse_half_width_ghz;
  model.end_energy_db = end_energy_db;
  model.maximum_timesteps = longest_run_timesteps(model.lines_mm, model.pulse_half_width_ghz);
}

// The model of the whole horn from its quarter: every wall, line and face
// mirrored in x = 0 and y = 0, absorbing boundaries all round.
Point3 mirrored(const Point3& p, double sx, double sy) { return {sx * p.x, sy * p.y, p.z}; }

Box mirrored(const Box& box, double sx, double sy) {
  const Point3 a = mirrored(box.low, sx, sy);
  const Point3 b = mirrored(box.high, sx, sy);
  return {{std::min(a.x, b.x), std::min(a.y, b.y), box.low.z}, {std::max(a.x, b.x), std::max(a.y, b.y), box.high.z}};
}

Hexahedron mirrored(const Hexahedron& solid, double sx, double sy) {
  Hexahedron image;
  const bool reversed = sx * sy < 0.0;  // one reflection turns counter-clockwise into clockwise
  for (size_t i = 0; i < 4; ++i) {
    const size_t from = reversed ? (4 - i) % 4 : i;
    image.near_corners[i] = mirrored(solid.near_corners[from], sx, sy);
    image.far_corners[i] = mirrored(solid.far_corners[from], sx, sy);
  }
  return image;
}

std::vector<double> mirrored_lines(const std::vector<double>& lines) {
  std::vector<double> whole;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line)
    if (*line > 0.0) whole.push_back(-*line);
  for (const double line : lines)
    if (line >= 0.0) whole.push_back(line);
  return whole;
}

constexpr std::array<std::array<double, 2>, 4> kQuadrants = {{{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}};

void make_whole(HornModel& model) {
  std::vector<Box> guide_walls;
  std::vector<Hexahedron> flare_walls;
  for (const auto& [sx, sy] : kQuadrants) {
    for (const Box& wall : model.guide_walls) guide_walls.push_back(mirrored(wall, sx, sy));
    for (const Hexahedron& wall : model.flare_walls) flare_walls.push_back(mirrored(wall, sx, sy));
  }
  model.guide_walls = std::move(guide_walls);
  model.flare_walls = std::move(flare_walls);
  model.lines_mm[0] = mirrored_lines(model.lines_mm[0]);
  model.lines_mm[1] = mirrored_lines(model.lines_mm[1]);
  const auto spread = [](Box box) {
    box.low.x = -box.high.x;
    box.low.y = -box.high.y;
    return box;
  };
  model.domain = spread(model.domain);
  model.near_field_box = spread(model.near_field_box);
  // Each face of the quarter spreads across a symmetry plane it starts on,
  // and has a mirror image in one it does not reach.
  std::vector<BoxFace> faces;
  for (const BoxFace& quarter_face : model.near_field_faces) {
    std::vector<BoxFace> images{quarter_face};
    for (int axis = 0; axis < 2; ++axis) {
      std::vector<BoxFace> next;
      for (BoxFace face : images) {
        double& low = axis == 0 ? face.plane.low.x : face.plane.low.y;
        double& high = axis == 0 ? face.plane.high.x : face.plane.high.y;
        if (low <= 0.0) {
          low = -high;
          next.push_back(face);
        } else {
          next.push_back(face);
          const double mirrored_low = -high;
          high = -low;
          low = mirrored_low;
          if (face.normal_axis == axis) face.outward = -face.outward;
          next.push_back(face);
        }
      }
      images = std::move(next);
    }
    faces.insert(faces.end(), images.begin(), images.end());
  }
  model.near_field_faces = std::move(faces);
  model.boundaries.fill(Boundary::absorbing);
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

double level_refinement_ratio() { return kLevelRatio; }

Symmetry model_symmetry(const HornModel& model) {
  const auto mirror = [](Boundary boundary) {
    return boundary == Boundary::electric_wall   ? Mirror::electric_wall
           : boundary == Boundary::magnetic_wall ? Mirror::magnetic_wall
                                                 : Mirror::none;
  };
  return {mirror(model.boundaries[0]), mirror(model.boundaries[2])};
}

Box guide_cross_section(const HornModel& model, double z_mm) {
  const double a = model.horn.guide_width_mm / 2.0;
  const double b = model.horn.guide_height_mm / 2.0;
  if (model.extent == ModelExtent::whole) return {{-a, -b, z_mm}, {a, b, z_mm}};
  return {{0.0, 0.0, z_mm}, {a, b, z_mm}};
}

HornModel horn_model(const fabrication::HornDimensions& horn, const std::vector<double>& frequencies_ghz,
                     MeshLevel level, ModelExtent extent) {
  return horn_model(horn, frequencies_ghz, level, mesh_density(level), extent);
}

HornModel horn_model(const fabrication::HornDimensions& horn, const std::vector<double>& frequencies_ghz,
                     MeshLevel level, const MeshDensity& density, ModelExtent extent, const ModelMargins& margins) {
  if (!(density.cells_per_wavelength > 0.0) || !(density.wall_cells_per_wavelength > 0.0)) {
    throw std::invalid_argument("a mesh needs a positive number of cells per wavelength");
  }
  fabrication::check_dimensions(horn);
  if (frequencies_ghz.empty()) throw std::invalid_argument("the model needs at least one frequency");
  if (!std::is_sorted(frequencies_ghz.begin(), frequencies_ghz.end())) {
    throw std::invalid_argument("the model's frequencies must ascend");
  }
  const double lowest = frequencies_ghz.front();
  const double highest = frequencies_ghz.back();
  if (!(lowest > cutoff_ghz(horn.guide_width_mm))) {
    throw std::invalid_argument("every frequency must lie above the guide's TE-10 cutoff");
  }

  HornModel model;
  model.horn = horn;
  model.frequencies_ghz = frequencies_ghz;
  model.level = level;
  model.density = density;
  model.extent = extent;
  const Cells cells = model_cells(density, highest);
  const QuarterHorn q = quarter_horn(horn);

  place_port(model, cells, lowest, highest);
  const double low_z =
      model.excitation_z_mm - kBehindPortCells * cells.reference - kAbsorbingLayerCells * cells.cell;
  place_walls(model, q, cells, low_z);
  place_domain(model, q, cells, lowest, low_z, margins);
  place_lines(model, q, cells);
  snap_faces_to_lines(model);
  if (extent == ModelExtent::whole) make_whole(model);
  set_excitation(model, lowest, highest, margins.end_energy_db);
  return model;
}

SolverModel solver_model(const HornModel& model) {
  // TE-10's E field across the guide's broad side, with x from its centre:
  // the source's weight and the voltage probes' mode function.
  std::array<char, 32> wavenumber{};
  const auto written = std::to_chars(wavenumber.data(), wavenumber.data() + wavenumber.size(),
                                     std::numbers::pi / model.horn.guide_width_mm);
  const std::string te10 = "cos(" + std::string(wavenumber.data(), written.ptr) + "*x)";
  SolverModel solver{model.frequencies_ghz,
                     model.lines_mm,
                     model.boundaries,
                     model.guide_walls,
                     model.flare_walls,
                     {{guide_cross_section(model, model.excitation_z_mm), 1, te10}},
                     {},
                     {},
                     model.pulse_centre_ghz,
                     model.pulse_half_width_ghz,
                     model.end_energy_db,
                     model.maximum_timesteps};
  for (size_t i = 0; i < kVoltagePlanes; ++i) {
    solver.probes.push_back(
        {std::string(kVoltageProbeNames[i]), guide_cross_section(model, model.voltage_planes_z_mm[i]), te10});
  }
  std::vector<Box> faces;
  for (const BoxFace& face : model.near_field_faces) faces.push_back(face.plane);
  solver.dumps = {{std::string(kNearFieldDumps.e), false, faces},
                  {std::string(kNearFieldDumps.h), true, faces},
                  {std::string(kPowerPlaneDumps.e), false, {guide_cross_section(model, model.power_plane_z_mm)}},
                  {std::string(kPowerPlaneDumps.h), true, {guide_cross_section(model, model.power_plane_z_mm)}}};
  return solver;
}

}  // namespace kalven::simulation
