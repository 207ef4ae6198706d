// Cost of sizing a horn and of analysing it over a 101-point frequency sweep,
// the work behind one design and one frequency-response table.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "analysis/frequency_response.h"
#include "synthesis/sizing.h"

namespace kalven {
namespace {

// Worked design: 0.9 in x 0.4 in waveguide, 12 GHz, 20 dB (ratio 100), SE 0.26, SH 0.4.
constexpr DesignGoal kGoal{100.0f, 0.9f, 0.4f, 12.0f, 0.26f, 0.4f};

// Sweep of 101 frequencies, 8 to 12 GHz in steps of 0.04 GHz.
constexpr Band kBand{8.0f, 12.0f, 0.04f};
constexpr int32_t kSweepPoints = 101;

using SweepTable = std::array<ResponseRow, kSweepPoints>;

void sweep(const Horn& horn, SweepTable& rows) {
  size_t n = 0;
  for_each_response(horn, kBand, [&](const ResponseRow& row) { rows.at(n++) = row; });
}

void BM_SSHRN(benchmark::State& state) {
  const int32_t fixer = kFixEPlane;
  HornDesign d{};
  for (auto _ : state) {
    SSHRN(kGoal.gain_ratio, kGoal.guide_width, kGoal.guide_height, kGoal.frequency_ghz, kGoal.se, kGoal.sh,
          d.axial_length, d.horn.width, d.horn.height, d.horn.h_radius, d.horn.e_radius, d.h_sidewall, d.e_sidewall,
          d.gain_ratio, fixer);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_SSHRN);

void BM_Sweep101(benchmark::State& state) {
  const Horn horn = size_horn(kGoal, kFixEPlane, {}).horn;
  SweepTable rows{};
  for (auto _ : state) {
    sweep(horn, rows);
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_Sweep101);

void BM_DesignAndSweep101(benchmark::State& state) {
  SweepTable rows{};
  for (auto _ : state) {
    const HornDesign design = size_horn(kGoal, kFixEPlane, {});
    sweep(design.horn, rows);
    benchmark::DoNotOptimize(design);
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_DesignAndSweep101);

}  // namespace
}  // namespace kalven
