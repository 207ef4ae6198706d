#include "analysis/design_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace kalven {
namespace {

// ---- ALGIP ----

TEST(Algip, ReproducesAQuadraticInAndBeyondItsPoints) {
  // Three points of y = 2x^2 - 3x + 1 fix that quadratic, in whatever order they come.
  const auto quadratic = [](float x) { return 2.0f * x * x - 3.0f * x + 1.0f; };
  const float xs[] = {0.1f, 0.5f, 0.9f};
  const float ys[] = {quadratic(0.1f), quadratic(0.5f), quadratic(0.9f)};
  const float xs_reversed[] = {0.9f, 0.5f, 0.1f};
  const float ys_reversed[] = {ys[2], ys[1], ys[0]};
  const int32_t n = 3;
  for (const float x : {0.3f, 0.75f, 1.4f, -0.6f}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(ALGIP(x, xs, ys, n), quadratic(x), 2e-6f);
    EXPECT_NEAR(ALGIP(x, xs_reversed, ys_reversed, n), quadratic(x), 2e-6f);
  }
}

TEST(Algip, GivesTheOrdinateExactlyAtEachAbscissa) {
  // Every window of every table: the other two weights are exactly zero.
  struct Plane {
    TableGrid grid;
    std::span<const float> tables[3];
  };
  const Plane planes[] = {{kEPlaneGrid, {ELOSS, E3DB, E10DB}}, {kHPlaneGrid, {HLOSS, H3DB, H10DB}}};
  for (const Plane& plane : planes) {
    for (int32_t first = 0; first + kWindowSize <= plane.grid.entries; ++first) {
      const float at = static_cast<float>(first) * plane.grid.step;
      const TableWindow window = sizing_window(at, plane.grid);
      ASSERT_EQ(window.first, first);
      for (const std::span<const float> table : plane.tables) {
        for (int32_t j = 0; j < kWindowSize; ++j) {
          SCOPED_TRACE(testing::Message() << "step " << plane.grid.step << ", entry " << first + j);
          EXPECT_EQ(window_value(window, table, window.abscissae[j]), table[first + j]);
        }
      }
    }
  }
}

TEST(Algip, OnePointIsConstantAndNoPointsGiveZero) {
  const float xs[] = {0.3f};
  const float ys[] = {7.25f};
  for (const float x : {-5.0f, 0.3f, 1e6f}) {
    EXPECT_EQ(ALGIP(x, xs, ys, 1), 7.25f);
    EXPECT_EQ(ALGIP(x, xs, ys, 0), 0.0f);
    EXPECT_EQ(ALGIP(x, xs, ys, -2), 0.0f);
  }
}

// ---- Window placement ----

enum class Placement { sizing, beamwidth };

TableWindow place(Placement placement, float p, const TableGrid& grid) {
  return placement == Placement::sizing ? sizing_window(p, grid) : beamwidth_window(p, grid);
}

TEST(WindowPlacement, StartsAtTheExpectedEntry) {
  struct Case {
    Placement placement;
    const char* plane;
    float p;
    int32_t first;
  };
  const Case cases[] = {
      {Placement::sizing, "E", 0.26f, 13},
      {Placement::sizing, "H", 0.4f, 10},
      {Placement::sizing, "E", 0.25f, 12},
      {Placement::sizing, "H", 0.5f, 12},
      {Placement::beamwidth, "E", 0.23f, 11},
      {Placement::beamwidth, "H", 0.01f, 0},
      // A fraction of 0.9 or more: the sizing rule already starts at the next entry.
      {Placement::sizing, "E", 0.019f, 1},
      {Placement::beamwidth, "E", 0.019f, 0},
      // The last windows: SE from 0.418 up, SH from 0.916 up; s from 0.42, t from 0.92.
      {Placement::sizing, "E", 0.417f, 20},
      {Placement::sizing, "E", 0.418f, 21},
      {Placement::sizing, "E", 0.5f, 21},
      {Placement::sizing, "H", 0.915f, 22},
      {Placement::sizing, "H", 0.916f, 23},
      {Placement::sizing, "H", 1.2f, 23},
      {Placement::beamwidth, "E", 0.419f, 20},
      {Placement::beamwidth, "E", 0.42f, 21},
      {Placement::beamwidth, "H", 0.919f, 22},
      {Placement::beamwidth, "H", 0.92f, 23},
      {Placement::beamwidth, "H", 5.0f, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.plane << " plane, p = " << c.p
                                    << (c.placement == Placement::sizing ? ", sizing" : ", beamwidth"));
    const TableGrid& grid = c.plane[0] == 'E' ? kEPlaneGrid : kHPlaneGrid;
    const TableWindow window = place(c.placement, c.p, grid);
    EXPECT_EQ(window.first, c.first);
    for (int32_t j = 0; j < kWindowSize; ++j) {
      EXPECT_EQ(window.abscissae[j], static_cast<float>(c.first + j) * grid.step);
    }
  }
}

TEST(WindowPlacement, NeverLeavesTheTable) {
  // Negative p is held at the first window; p beyond the table, even beyond
  // the int32_t range, at the last; NaN anywhere inside.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float negatives[] = {-inf, -1e30f, -5e9f, -1.0f, -0.05f, -0.021f, -0.019f, -1e-6f, -0.0f};
  const float huge[] = {3e9f, 5e10f, 1e30f, inf};
  for (const TableGrid& grid : {kEPlaneGrid, kHPlaneGrid}) {
    for (const Placement placement : {Placement::sizing, Placement::beamwidth}) {
      SCOPED_TRACE(testing::Message() << "step " << grid.step
                                      << (placement == Placement::sizing ? ", sizing" : ", beamwidth"));
      for (const float p : negatives) {
        SCOPED_TRACE(p);
        EXPECT_EQ(place(placement, p, grid).first, 0);
      }
      for (const float p : huge) {
        SCOPED_TRACE(p);
        EXPECT_EQ(place(placement, p, grid).first, grid.entries - kWindowSize);
      }
      const TableWindow at_nan = place(placement, nan, grid);
      EXPECT_GE(at_nan.first, 0);
      EXPECT_LE(at_nan.first, grid.entries - kWindowSize);
    }
  }
}

// ---- Lookups ----

TEST(TableLookup, SizingValuesAtTheTargets) {
  // The abscissa of H entry 10 is 0.39999998 in single precision, so the H
  // values at 0.4 may differ from the entries in the seventh digit.
  struct Case {
    const char* plane;
    float target;
    float loss_db;
    float beam_point_3db;
    float loss_tolerance;
  };
  const Case cases[] = {
      {"E", 0.26f, 1.048f, 0.472983f, 1e-6f},
      {"H", 0.4f, 1.142f, 0.695118f, 1e-6f},
      {"E", 0.25f, 0.967875f, 0.470169f, 1e-6f},
      {"H", 0.5f, 1.748125f, 0.782355f, 1e-6f},
      // Past the last entry the last window's quadratic is extrapolated.
      {"E", 0.5f, 4.041f, 1.012778f, 5e-4f},
      {"H", 1.2f, 6.077f, 2.474899f, 5e-4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.plane << " plane, target " << c.target);
    const SizingEntries entries =
        c.plane[0] == 'E' ? e_plane_sizing_entries(c.target) : h_plane_sizing_entries(c.target);
    EXPECT_NEAR(entries.loss_db, c.loss_db, c.loss_tolerance);
    EXPECT_NEAR(entries.beam_point_3db, c.beam_point_3db, 1e-6f);
  }
}

TEST(TableLookup, BeamPointsAcrossTheTenDecibelJump) {
  // s = 0.23 interpolates E10DB through entries 11 to 13, across its jump.
  const BeamPoints e = e_plane_beam_points(0.23f);
  EXPECT_NEAR(e.at_10db, 1.233621f, 1e-6f);
  EXPECT_GT(e.at_3db, E3DB[11]);
  EXPECT_LT(e.at_3db, E3DB[12]);
}

TEST(TableLookup, PlacementsDifferOnlyWhereTheFractionIsAtLeastNineTenths) {
  // Both rules read E3DB through different windows at s = 0.019, the same at 0.015.
  const float differs = 0.019f;
  EXPECT_NE(e_plane_beam_points(differs).at_3db, e_plane_sizing_entries(differs).beam_point_3db);
  const float same = 0.015f;
  EXPECT_EQ(e_plane_beam_points(same).at_3db, e_plane_sizing_entries(same).beam_point_3db);
}

TEST(TableLookup, NotANumberGivesNotANumber) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(e_plane_sizing_entries(nan).loss_db));
  EXPECT_TRUE(std::isnan(h_plane_sizing_entries(nan).beam_point_3db));
  EXPECT_TRUE(std::isnan(e_plane_beam_points(nan).at_10db));
  EXPECT_TRUE(std::isnan(h_plane_beam_points(nan).at_3db));
}

}  // namespace
}  // namespace kalven
