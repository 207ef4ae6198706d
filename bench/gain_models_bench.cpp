// Cost of each gain model per frequency point (boresight directivity and the
// four beamwidths), and of a 101-point band with every model.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "analysis/gain_models.h"

namespace kalven {
namespace {

// The README's horn, inches: A 4.595, B 3.127, lE 6.019, lH 6.709; the band 10 to 14 GHz.
constexpr Horn kHorn{4.595f, 3.127f, 6.019f, 6.709f};
constexpr float kLowestGhz = 10.0f;
constexpr float kBandGhz = 4.0f;
constexpr int32_t kBandPoints = 101;
constexpr double kRangeInches = 120.0;  // about twice the far-field distance at 12 GHz

float band_frequency(int32_t n) { return kLowestGhz + kBandGhz * static_cast<float>(n) / (kBandPoints - 1); }

// One point per iteration, walking through the band so that every phase error is met.
void BM_ModelPoint(benchmark::State& state) {
  const GainModel model = kGainModels.at(static_cast<size_t>(state.range(0)));
  state.SetLabel(std::string(gain_model_name(model)));
  int32_t n = 0;
  for (auto _ : state) {
    ModelResponse response = model_response(model, band_frequency(n), kHorn, {kRangeInches});
    benchmark::DoNotOptimize(response);
    n = (n + 1) % kBandPoints;
  }
}
BENCHMARK(BM_ModelPoint)->DenseRange(0, static_cast<int64_t>(kGainModels.size()) - 1)->Unit(benchmark::kMicrosecond);

// A 101-point band with all four models.
void BM_AllModelsBand(benchmark::State& state) {
  for (auto _ : state) {
    for (int32_t n = 0; n < kBandPoints; ++n) {
      for (GainModel model : kGainModels) {
        ModelResponse response = model_response(model, band_frequency(n), kHorn, {kRangeInches});
        benchmark::DoNotOptimize(response);
      }
    }
  }
}
BENCHMARK(BM_AllModelsBand)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalven
