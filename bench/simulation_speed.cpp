// The full-wave check's run time on the README's horn (kalven's 20 dB WR-90
// design for 12 GHz, over 10 to 14 GHz by 1 GHz): the normal level and the
// study of the three levels, against their aims of 2 and 15 minutes of wall
// time on two cores, and what bounds them: the cells, the time steps to the
// end criterion, the solver's cell updates per second and the far-field
// transform's share.
//
//   simulation_speed [THREADS]
//
// Minutes of solver on a quiet machine: a bench, not a test.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "analysis/waveguide.h"
#include "core/decibels.h"
#include "simulation/horn_simulation.h"
#include "synthesis/sizing.h"

namespace kalven {
namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kNormalAimSeconds = 120.0;
constexpr double kStudyAimSeconds = 900.0;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void describe(const simulation::SimulationResult& r) {
  const double updates = static_cast<double>(r.cells) * static_cast<double>(r.timesteps);
  std::printf("  %-6s %9lld cells %7lld steps  solver %6.1f s (%.0f Mcell updates/s)  far field %5.1f s\n",
              std::string(simulation::mesh_level_name(r.level)).c_str(), static_cast<long long>(r.cells),
              static_cast<long long>(r.timesteps), r.solver_seconds, updates / r.solver_seconds / 1e6,
              r.transform_seconds);
}

int run(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 2;
  const WaveguideSize guide = *find_waveguide("WR-90");
  const HornDesign design =
      design_horn({db_to_power_ratio(20.0f), guide.width_in, guide.height_in, 12.0f, 0.26f, 0.4f}, LengthFixer::e_plane);
  const fabrication::HornDimensions horn{design.horn.width * kMmPerInch, design.horn.height * kMmPerInch,
                                         guide.width_in * kMmPerInch, guide.height_in * kMmPerInch,
                                         design.axial_length * kMmPerInch};
  simulation::SimulationRequest request;
  request.frequencies_ghz = {10.0, 11.0, 12.0, 13.0, 14.0};
  request.level = simulation::MeshLevel::normal;
  request.run.threads = threads;
  const auto quiet = [](const auto&...) {};

  auto start = std::chrono::steady_clock::now();
  const simulation::SimulationResult normal = simulation::simulate(horn, request, quiet);
  const double normal_s = seconds_since(start);
  std::printf("normal level on %d threads: %.1f s wall, %.2f of the 2-minute aim\n", threads, normal_s,
              normal_s / kNormalAimSeconds);
  describe(normal);

  start = std::chrono::steady_clock::now();
  const simulation::StudyResult study = simulation::simulate_study(horn, request, quiet);
  const double study_s = seconds_since(start);
  std::printf("study on %d threads (coarse and normal side by side, then fine): %.1f s wall, %.2f of the 15-minute aim\n",
              threads, study_s, study_s / kStudyAimSeconds);
  for (const simulation::SimulationResult& level : study.levels) describe(level);
  return 0;
}

}  // namespace
}  // namespace kalven

int main(int argc, char** argv) { return kalven::run(argc, argv); }
