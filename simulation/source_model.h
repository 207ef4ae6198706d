// The full-wave chain checked on sources of known radiation: a planar array
// of short dipoles along y in free space, all in phase, modelled as the
// horns are (a quarter cut by the planes x = 0 and y = 0, the same grid
// rules, near-field box, dumps, restoration at the mirrors, transform and
// quadrature over the sphere), against the array's directivity in closed
// form. The box is closed on every side but the mirrors: the array radiates
// both ways.
#pragma once

#include <vector>

#include "simulation/far_field.h"
#include "simulation/horn_model.h"
#include "simulation/solver_run.h"

namespace kalven::simulation {

// The array in the plane z = 0, symmetric about x = 0 and y = 0: `columns`
// pairs of columns at x = +-(i + 1/2) spacing and rows at y = 0 and
// +-j spacing (2 rows - 1 of them), each element a dipole two cells long.
struct DipoleArray {
  int columns;
  int rows;
  double spacing_mm;
};

// The elements' centres, mm, the mirror images included.
std::vector<fabrication::Point3> array_elements(const DipoleArray& array);

// Boresight (+z) directivity of the array of equal in-phase Hertzian dipoles
// along y, as a ratio: 4 pi U(0) / P = (3/2) N^2 / sum_mn R_mn, where the
// mutual resistance of two parallel dipoles a distance d apart, at an angle
// alpha to their axis, over the self resistance is
//   R_mn = (3/2) [j0(kd) sin^2(alpha) + (j1(kd) / kd) (3 cos^2(alpha) - 1)]
// (the sphere integral of the dipole pattern 1 - (r.y)^2 times e^(j k r.d),
// by 4 pi j0(kd) and its second derivative along y; R_nn = 1).
double array_directivity(const DipoleArray& array, double frequency_ghz);

// The array's model over frequencies (GHz, ascending) with a mesh's cells.
struct SourceModel {
  SolverModel solver;
  std::vector<BoxFace> near_field_faces;
  Symmetry symmetry;
};

SourceModel source_model(const DipoleArray& array, const std::vector<double>& frequencies_ghz,
                         const MeshDensity& density);

// What a run of the array gives at one frequency: the directivity against
// the closed form, and the radiated power against the power through the box.
struct SourceResult {
  double frequency_ghz;
  double directivity_dbi;
  double exact_directivity_dbi;
  double radiated_w;  // the far field's intensity integrated over the sphere
  double box_w;       // through the near-field box
};

std::vector<SourceResult> simulate_sources(const DipoleArray& array, const std::vector<double>& frequencies_ghz,
                                           const MeshDensity& density, const RunSettings& settings,
                                           const ProgressHandler& on_progress);

}  // namespace kalven::simulation
