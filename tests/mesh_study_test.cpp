// The uncertainty a mesh study gives: sequences whose mesh-converged value is
// known, as the solver's figures behave (first order for the staircase of
// the sloped walls, second order for the rest), and the cases where an
// index cannot be had.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "simulation/mesh_study.h"

namespace kalven::simulation {
namespace {

// f(h) = f0 + c h^p on cells h = 1, 1/r, 1/r^2: the index of the finest
// value covers its distance from f0 for first and second order, and is
// 1.25 |f3 - f2| / (r - 1) exactly for a first-order sequence (Roache's
// three-mesh safety factor).
TEST(GridConvergenceIndex, CoversTheConvergedValueOfSequencesOfEitherOrder) {
  const double r = 1.4;
  for (const double order : {1.0, 2.0}) {
    for (const double c : {0.3, -0.05}) {
      SCOPED_TRACE(testing::Message() << "order " << order << ", c " << c);
      const double f0 = 20.0;
      std::vector<std::optional<double>> values;
      for (const double h : {1.0, 1.0 / r, 1.0 / (r * r)}) values.push_back(f0 + c * std::pow(h, order));
      const std::optional<double> index = grid_convergence_index(values, r);
      ASSERT_TRUE(index);
      EXPECT_GE(*index, std::abs(*values.back() - f0));
      if (order == 1.0) {
        EXPECT_NEAR(*index, 1.25 * std::abs(*values[2] - *values[1]) / (r - 1.0), 1e-12);
      }
    }
  }
}

TEST(GridConvergenceIndex, OscillationsTwoMeshesAndMissingValues) {
  const double r = 1.4;
  // The two finest equal by chance: the coarser pair's step, scaled to the
  // finest mesh, still bounds the error.
  EXPECT_NEAR(*grid_convergence_index({19.8, 20.0, 20.0}, r), 1.25 * (0.2 / r) / (r - 1.0), 1e-12);
  // Two meshes: the safety factor 3.
  EXPECT_NEAR(*grid_convergence_index({19.9, 20.0}, r), 3.0 * 0.1 / (r - 1.0), 1e-12);
  EXPECT_FALSE(grid_convergence_index({20.0}, r));
  EXPECT_FALSE(grid_convergence_index({19.9, std::nullopt, 20.0}, r));  // a beamwidth one mesh does not reach
}

}  // namespace
}  // namespace kalven::simulation
