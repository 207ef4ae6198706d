/*
 * Estimates how far a figure may still be off because of the mesh, from its change between
 * successive levels. study_uncertainties picks each figure out of the levels' results, index_of
 * gathers its values, and grid_convergence_index turns them into one bound in the figure's own
 * unit. The levels must come coarsest first.
 */
#include "simulation/mesh_study.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kalven::simulation {

namespace {

// The error is taken to shrink in proportion to the cell.
constexpr double kStaircaseOrder = 1.0;
// Two meshes give a single difference with nothing to check it against, hence the larger factor
// below.
constexpr double kSafetyThreeMeshes = 1.25;
constexpr double kSafetyTwoMeshes = 3.0;

std::optional<double> index_of(const std::vector<const FullWaveFrequency*>& levels,
                               const std::function<std::optional<double>(const FullWaveFrequency&)>& figure) {
  std::vector<std::optional<double>> values;
  for (const FullWaveFrequency* level : levels) values.push_back(figure(*level));
  return grid_convergence_index(values, level_refinement_ratio());
}

}  // namespace

// Needs a ratio above 1, as the last division is by ratio - 1. With 20.0, 20.3 and 20.4 at ratio
// 1.4, the older change 0.3 / 1.4 = 0.214 exceeds 0.1, giving 1.25 * 0.214 / 0.4 = 0.67.
std::optional<double> grid_convergence_index(const std::vector<std::optional<double>>& coarse_to_fine, double ratio) {
  const size_t n = coarse_to_fine.size();
  if (n < 2 || std::any_of(coarse_to_fine.begin(), coarse_to_fine.end(), [](const auto& v) { return !v; })) {
    return std::nullopt;
  }
  const double scale = std::pow(ratio, kStaircaseOrder);
  double difference = std::abs(*coarse_to_fine[n - 1] - *coarse_to_fine[n - 2]);
  if (n >= 3) difference = std::max(difference, std::abs(*coarse_to_fine[n - 2] - *coarse_to_fine[n - 3]) / scale);
  const double safety = n >= 3 ? kSafetyThreeMeshes : kSafetyTwoMeshes;
  return safety * difference / (scale - 1.0);
}

FigureUncertainties study_uncertainties(const std::vector<const FullWaveFrequency*>& coarse_to_fine) {
  // A beamwidth missing at one level leaves just that figure without an estimate.
  return {index_of(coarse_to_fine, [](const FullWaveFrequency& f) { return std::optional(f.s11_db); }),
          index_of(coarse_to_fine, [](const FullWaveFrequency& f) { return std::optional(f.directivity_dbi); }),
          index_of(coarse_to_fine, [](const FullWaveFrequency& f) { return std::optional(f.realized_gain_dbi); }),
          index_of(coarse_to_fine, [](const FullWaveFrequency& f) { return f.e_plane.at_3db_deg; }),
          index_of(coarse_to_fine, [](const FullWaveFrequency& f) { return f.e_plane.at_10db_deg; }),
          index_of(coarse_to_fine, [](const FullWaveFrequency& f) { return f.h_plane.at_3db_deg; }),
          index_of(coarse_to_fine, [](const FullWaveFrequency& f) { return f.h_plane.at_10db_deg; })};
}

FigureUncertainties typical_uncertainties(MeshLevel level) {
  switch (level) {
    case MeshLevel::coarse:
    case MeshLevel::normal:
    case MeshLevel::fine:
      break;
  }
  return {};
}

}  // namespace kalven::simulation
