// The full-wave chain on sources of known radiation: a planar array of short
// dipoles in free space run at the three mesh levels, its directivity
// against the closed form, and the energy balance of each run.
//
//   full_wave_chain COLUMNS ROWS SPACING_MM START:STOP:STEP [THREADS]
//
// Runs take about a minute each: this is a bench, not a test.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "simulation/source_model.h"

namespace kalven {
namespace {

int run(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: full_wave_chain COLUMNS ROWS SPACING_MM START:STOP:STEP [THREADS]\n";
    return 2;
  }
  const simulation::DipoleArray array{std::atoi(argv[1]), std::atoi(argv[2]), std::atof(argv[3])};
  double start = 0.0, stop = 0.0, step = 0.0;
  char colon = 0;
  std::istringstream band(argv[4]);
  band >> start >> colon >> stop >> colon >> step;
  std::vector<double> frequencies;
  for (double f = start; f <= stop + step / 2.0; f += step) frequencies.push_back(f);
  simulation::RunSettings settings;
  settings.threads = argc > 5 ? std::atoi(argv[5]) : 1;
  for (const simulation::MeshLevel level : simulation::kMeshLevels) {
    const auto results = simulation::simulate_sources(array, frequencies, simulation::mesh_density(level), settings,
                                                      [](const simulation::RunProgress&) {});
    for (const simulation::SourceResult& r : results) {
      std::printf("%-7s %6.2f GHz  D %8.4f dBi  exact %8.4f  diff %+7.4f  radiated/box %.5f\n",
                  std::string(simulation::mesh_level_name(level)).c_str(), r.frequency_ghz, r.directivity_dbi,
                  r.exact_directivity_dbi, r.directivity_dbi - r.exact_directivity_dbi, r.radiated_w / r.box_w);
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace kalven

int main(int argc, char** argv) { return kalven::run(argc, argv); }
