/*
 * Checks the solver against an array of short dipoles along y, whose directivity can be computed
 * directly. One path sums the radiation of all pairs of elements; the other builds a grid model of
 * the quarter with x and y positive, runs it and derives the directivity from the fields on a box
 * around the sources. Both paths take the element positions from the same two helpers, so they
 * describe the same array. The results pair the two figures at each frequency, all taken from a
 * single run.
 */
#include "simulation/source_model.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "simulation/full_wave_results.h"
#include "simulation/mesh_lines.h"

namespace kalven::simulation {

namespace {

using fabrication::Point3;

// In mm/ns, so that dividing by a frequency in GHz gives a wavelength in mm: 29.98 mm at 10 GHz.
constexpr double kLightSpeedMmPerNs = 299.792458;
constexpr double kHzPerGhz = 1e9;

// The box stands half the longest wavelength from the array: the near field
// of point sources varies too fast for the nodes of a coarse mesh any
// closer (on the exact field of dipoles a fifth of a wavelength away, the
// trapezoidal rule over nodes a twentieth of a wavelength apart loses 0.3 to
// 0.6 % of the power). Air of a quarter of the longest wavelength separates
// the box from the absorbing layer, as around a horn.
constexpr double kNearFieldGapWavelengths = 0.5;
constexpr double kClearanceWavelengths = 0.25;
constexpr double kSymmetryPlaneCellShare = 0.5;  // the magnetic wall's half cell (horn_model.cpp)

// Columns start half a spacing from x = 0, so the mirrored half continues the same pitch across
// the plane; row 0 lies on the plane y = 0 itself.
double column_x(const DipoleArray& array, int i) { return (i + 0.5) * array.spacing_mm; }
double row_y(const DipoleArray& array, int j) { return j * array.spacing_mm; }

// Spherical Bessel functions j0(x) and j1(x) / x, the latter by its series
// near 0 where the closed form cancels.
double j0(double x) { return x == 0.0 ? 1.0 : std::sin(x) / x; }
double j1_over_x(double x) {
  // The next term of the series is x^4/840, about 1e-15 at the switch, so the two branches meet
  // without a visible step.
  if (std::abs(x) < 1e-3) return 1.0 / 3.0 - x * x / 30.0;
  return (std::sin(x) / x - std::cos(x)) / (x * x);
}

}  // namespace

// The whole array, mirror images included: 2 * columns * (2 * rows - 1) elements. Two columns and
// two rows at 10 mm give x = ±5 and ±15 with y = -10, 0 and 10, twelve in all. Row 0 is its own
// image in y and appears once.
std::vector<Point3> array_elements(const DipoleArray& array) {
  std::vector<Point3> elements;
  for (int i = 0; i < array.columns; ++i) {
    for (int j = 1 - array.rows; j < array.rows; ++j) {
      for (const double sx : {-1.0, 1.0}) elements.push_back({sx * column_x(array, i), row_y(array, j), 0.0});
    }
  }
  return elements;
}

// Directivity along z, as a ratio and not in dB. All elements lie in z = 0 and are driven alike,
// so their fields add in phase there and the peak grows with the count squared, while the double
// sum gives the radiated power in units of one element's. A single element has a sum of 1 and so
// gives 1.5, the short dipole's value.
double array_directivity(const DipoleArray& array, double frequency_ghz) {
  const double k = 2.0 * std::numbers::pi * frequency_ghz / kLightSpeedMmPerNs;  // rad/mm
  const std::vector<Point3> elements = array_elements(array);
  double sum = 0.0;
  for (const Point3& m : elements) {
    for (const Point3& n : elements) {
      const double dx = m.x - n.x, dy = m.y - n.y, dz = m.z - n.z;
      const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
      // Squared cosine of the angle between the pair's separation and the dipoles' axis. For an
      // element with itself the 0 only avoids 0/0: the term below comes to 1.5 * (1 - 1/3) = 1.
      const double cos2 = d == 0.0 ? 0.0 : dy * dy / (d * d);
      sum += 1.5 * (j0(k * d) * (1.0 - cos2) + j1_over_x(k * d) * (3.0 * cos2 - 1.0));
    }
  }
  const double count = static_cast<double>(elements.size());
  return 1.5 * count * count / sum;
}

SourceModel source_model(const DipoleArray& array, const std::vector<double>& frequencies_ghz,
                         const MeshDensity& density) {
  if (array.columns < 1 || array.rows < 1 || !(array.spacing_mm > 0.0)) {
    throw std::invalid_argument("an array needs a column, a row and a positive spacing");
  }
  if (frequencies_ghz.empty() || !std::is_sorted(frequencies_ghz.begin(), frequencies_ghz.end()) ||
      !(frequencies_ghz.front() > 0.0)) {
    throw std::invalid_argument("the model needs positive frequencies in ascending order");
  }
  const double lowest = frequencies_ghz.front();
  const double highest = frequencies_ghz.back();
  // The shortest wavelength sets the cell and the longest sets the distances. For 8 to 10 GHz at
  // 20 cells per wavelength, the cell is 1.5 mm, the gap 18.7 mm and the clearance 9.4 mm.
  const double cell = kLightSpeedMmPerNs / highest / density.cells_per_wavelength;
  const double gap = kNearFieldGapWavelengths * kLightSpeedMmPerNs / lowest;
  const double clearance = kClearanceWavelengths * kLightSpeedMmPerNs / lowest;
  const double layer = kAbsorbingLayerCells * cell;
  const double half = cell;  // each element's half length: short beside the wavelength

  const double box_x = column_x(array, array.columns - 1) + gap;
  const double box_y = row_y(array, array.rows - 1) + half + gap;
  // Puts the mirror plane x = 0 midway between the lines at -cell/2 and +cell/2, where the
  // staggered grid holds the tangential H that the wall sets to zero.
  const double low_x = -kSymmetryPlaneCellShare * cell;
  const Box domain{{low_x, 0.0, -(gap + clearance + layer)},
                   {box_x + clearance + layer, box_y + clearance + layer, gap + clearance + layer}};
  const Box box{{low_x, 0.0, -gap}, {box_x, box_y, gap}};

  SourceModel model;
  // Currents along y have images of the same sense both in a magnetic wall parallel to them and in
  // an electric wall across them, so the quarter stands for an array driven in phase, as
  // array_directivity assumes. The order is x, then y.
  model.symmetry = {Mirror::magnetic_wall, Mirror::electric_wall};
  SolverModel& solver = model.solver;
  solver.frequencies_ghz = frequencies_ghz;
  solver.boundaries = {Boundary::magnetic_wall, Boundary::absorbing, Boundary::electric_wall,
                       Boundary::absorbing,     Boundary::absorbing, Boundary::absorbing};
  std::vector<double> x_fixed{low_x, -low_x, box.high.x, domain.high.x};
  std::vector<double> y_fixed{0.0, half, box.high.y, domain.high.y};
  for (int i = 0; i < array.columns; ++i) x_fixed.push_back(column_x(array, i));
  // Row 0 is left out because its lines at 0 and half are already in the list and -half would lie
  // outside the domain. The lists go to mesh_lines unsorted.
  for (int j = 1; j < array.rows; ++j) {
    for (const double offset : {-half, 0.0, half}) y_fixed.push_back(row_y(array, j) + offset);
  }
  solver.lines_mm = {mesh_lines(x_fixed, {cell, {}}), mesh_lines(y_fixed, {cell, {}}),
                     mesh_lines({domain.low.z, box.low.z, 0.0, box.high.z, domain.high.z}, {cell, {}})};
  for (int i = 0; i < array.columns; ++i) {
    for (int j = 0; j < array.rows; ++j) {
      const double x = column_x(array, i);
      const double y = row_y(array, j);
      // The element on y = 0 is its own half; its mirror image is the other.
      solver.sources.push_back({{{x, j == 0 ? 0.0 : y - half, 0.0}, {x, y + half, 0.0}}, 1, "1"});
    }
  }
  // Four faces result, in the order x high, y high, z low, z high. Each is the box made flat along
  // its normal's axis.
  for (int axis = 0; axis < 3; ++axis) {
    for (const double outward : {-1.0, 1.0}) {
      if (axis < 2 && outward < 0.0) continue;  // the mirrors
      Box face = box;
      const double at = outward > 0.0 ? (axis == 0 ? box.high.x : axis == 1 ? box.high.y : box.high.z) : box.low.z;
      (axis == 0 ? face.low.x : axis == 1 ? face.low.y : face.low.z) = at;
      (axis == 0 ? face.high.x : axis == 1 ? face.high.y : face.high.z) = at;
      model.near_field_faces.push_back({face, axis, outward});
    }
  }
  // The planes keep the order of near_field_faces, and E comes before H; simulate_sources passes
  // the dumps on by these positions.
  std::vector<Box> planes;
  for (const BoxFace& face : model.near_field_faces) planes.push_back(face.plane);
  solver.dumps = {{std::string(kNearFieldDumps.e), false, planes}, {std::string(kNearFieldDumps.h), true, planes}};
  // There is no waveguide here, so no cutoff raises the limit on the pulse's lower edge.
  const Excitation excitation = band_excitation(lowest, highest, 0.0);
  solver.pulse_centre_ghz = excitation.pulse_centre_ghz;
  solver.pulse_half_width_ghz = excitation.pulse_half_width_ghz;
  solver.end_energy_db = kEndEnergyDb;
  solver.maximum_timesteps = longest_run_timesteps(solver.lines_mm, solver.pulse_half_width_ghz);
  return model;
}

std::vector<SourceResult> simulate_sources(const DipoleArray& array, const std::vector<double>& frequencies_ghz,
                                           const MeshDensity& density, const RunSettings& settings,
                                           const ProgressHandler& on_progress) {
  const SourceModel model = source_model(array, frequencies_ghz, density);
  const SolverRun run(model.solver, settings, on_progress);
  std::vector<SourceResult> results;
  for (size_t n = 0; n < frequencies_ghz.size(); ++n) {
    const double frequency_ghz = frequencies_ghz[n];
    // The dumps were set up with this same list of frequencies, so n picks the matching entry in
    // them.
    const std::vector<FieldPlane> faces =
        read_box_faces(run.folder(), model.solver.dumps[0], model.solver.dumps[1], model.near_field_faces, n,
                       frequency_ghz * kHzPerGhz, model.symmetry);
    double box_w = 0.0;
    for (const FieldPlane& face : faces) box_w += power_through(face, model.symmetry);
    // The model has no voltage probes, so the power through the box is the one figure at hand and
    // fills both arguments.
    const FullWaveFrequency figures =
        frequency_result(frequency_ghz, faces, model.symmetry, box_w, box_w, 0.0, settings.threads);
    results.push_back({frequency_ghz, figures.directivity_dbi,
                       10.0 * std::log10(array_directivity(array, frequency_ghz)), figures.power.radiated_w, box_w});
  }
  return results;
}

}  // namespace kalven::simulation
