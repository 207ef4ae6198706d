// Per-call cost of the horn analysis routines through their by-reference forms.
#include <benchmark/benchmark.h>

#include <array>

#include "analysis/beamwidth.h"
#include "analysis/fresnel.h"
#include "analysis/horn_gain.h"
#include "analysis/phase_centre.h"

namespace kalven {
namespace {

// Fresnel arguments on both branches and of both signs, as the gain and phase-centre routines meet them.
constexpr std::array<float, 4> kFresnelArguments = {1.66020f, -0.86963f, 1.01980f, 3.5f};

// Example horn, inches: A 5.5, B 4.4, lE 7.885970, lH 8.009188, at 10 GHz.
constexpr float kFrequencyGhz = 10.0f;
constexpr float kWidth = 5.5f;
constexpr float kHeight = 4.4f;
constexpr float kERadius = 7.885970f;
constexpr float kHRadius = 8.009188f;

void BM_FRNL2(benchmark::State& state) {
  float s = 0.0f;
  float c = 0.0f;
  size_t n = 0;
  for (auto _ : state) {
    FRNL2(kFresnelArguments[n++ % kFresnelArguments.size()], s, c);
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_FRNL2);

void BM_HORN(benchmark::State& state) {
  for (auto _ : state) {
    float gain = HORN(kFrequencyGhz, kWidth, kHeight, kERadius, kHRadius);
    benchmark::DoNotOptimize(gain);
  }
}
BENCHMARK(BM_HORN);

void BM_HRNBW(benchmark::State& state) {
  Beamwidths widths{};
  for (auto _ : state) {
    HRNBW(kFrequencyGhz, kWidth, kHeight, kHRadius, kERadius, widths.e_3db, widths.h_3db, widths.e_10db, widths.h_10db);
    benchmark::DoNotOptimize(widths);
  }
}
BENCHMARK(BM_HRNBW);

void BM_HRNPC(benchmark::State& state) {
  PhaseCentres centres{};
  for (auto _ : state) {
    HRNPC(kFrequencyGhz, kWidth, kHeight, kERadius, kHRadius, centres.e_plane, centres.h_plane);
    benchmark::DoNotOptimize(centres);
  }
}
BENCHMARK(BM_HRNPC);

}  // namespace
}  // namespace kalven
