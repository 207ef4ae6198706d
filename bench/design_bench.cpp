// Cost of sizing a horn and of analysing it over a 101-point frequency sweep,
// the work behind one design and one frequency-response table.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "analysis/beamwidth.h"
#include "analysis/checked_math.h"
#include "analysis/horn_gain.h"
#include "analysis/phase_centre.h"
#include "synthesis/sizing.h"

namespace kalven {
namespace {

// Worked design: 0.9 in x 0.4 in waveguide, 12 GHz, 20 dB (ratio 100), SE 0.26, SH 0.4.
constexpr DesignGoal kGoal{100.0f, 0.9f, 0.4f, 12.0f, 0.26f, 0.4f};

// Sweep of 101 frequencies, 8 to 12 GHz in steps of 0.04 GHz.
constexpr int32_t kSweepPoints = 101;
constexpr float kSweepStartGhz = 8.0f;
constexpr float kSweepStepGhz = 0.04f;

constexpr float kDecibelsPerNeper = 4.3429446f;  // 10 / ln(10): gain in dB = 4.3429446 ln(ratio)

struct SweepRow {
  float frequency_ghz;
  float gain_db;
  Beamwidths widths;
  PhaseCentres centres;
};

using SweepTable = std::array<SweepRow, kSweepPoints>;

void sweep(const Horn& horn, SweepTable& rows) {
  for (int32_t n = 0; n < kSweepPoints; ++n) {
    const float frequency = kSweepStartGhz + static_cast<float>(n) * kSweepStepGhz;
    SweepRow& row = rows[n];
    row.frequency_ghz = frequency;
    row.widths = horn_beamwidths(frequency, horn);
    row.gain_db = kDecibelsPerNeper * checked_log(horn_gain(frequency, horn));
    row.centres = horn_phase_centres(frequency, horn);
  }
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
