// The numerical uncertainty of full-wave figures: a study runs the horn on
// the three geometrically similar mesh levels, and each figure of the finest
// level goes out with its grid convergence index; a single level's figures
// go out with the uncertainty that level showed on the reference designs'
// studies.
#pragma once

#include <optional>
#include <vector>

#include "simulation/full_wave_results.h"
#include "simulation/horn_model.h"

namespace kalven::simulation {

// The grid convergence index of the finest of a figure's values on meshes
// refined by `ratio` each (coarsest first): the half-width of the band about
// the finest value that holds the mesh-converged one,
//   GCI = Fs |f_finest - f_next| / (ratio^p - 1),
// with the order p = 1 of the staircase that models the sloped walls, and
// the safety factor Fs = 1.25 with three meshes, 3 with two (P. J. Roache,
// Verification and Validation in Computational Science and Engineering,
// Hermosa, 1998; I. B. Celik et al., J. Fluids Eng. 130, 078001, 2008). With
// three meshes the coarser pair's difference, scaled down by ratio^p, bounds
// it from below, so that an oscillation whose two finest values cross by
// chance cannot hide the error. Nothing for fewer than two values or a
// missing one (a beamwidth whose level one mesh does not reach).
std::optional<double> grid_convergence_index(const std::vector<std::optional<double>>& coarse_to_fine, double ratio);

// A figure's uncertainty at one frequency, in its own unit (dB or degrees).
struct FigureUncertainties {
  std::optional<double> s11_db;
  std::optional<double> directivity_db;
  std::optional<double> realized_gain_db;
  std::optional<double> e_3db_deg, e_10db_deg, h_3db_deg, h_10db_deg;
};

// The grid convergence indices of frequency n of a study's levels (coarsest first).
FigureUncertainties study_uncertainties(const std::vector<const FullWaveFrequency*>& coarse_to_fine);

// What a single level's figures are typically off the mesh-converged value:
// on the reference designs' studies (docs/accuracy.md), the largest of the
// level's distance from the finest value plus that value's grid convergence
// index, over the designs and frequencies.
FigureUncertainties typical_uncertainties(MeshLevel level);

}  // namespace kalven::simulation
