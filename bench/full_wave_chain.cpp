// The full-wave chain checked where a mesh study cannot see: on sources of
// known radiation, on its symmetry planes and on the lengths every mesh
// level shares.
//
//   full_wave_chain [ACCURACY.md] [THREADS]
//
// 1. A 8 x 7 array of short dipoles half a wavelength apart (at 12 GHz) in
//    free space at the three mesh levels, against its directivity from the
//    dipoles' mutual resistances, with the radiated power against the power
//    through the closed near-field box.
// 2. An open-ended WR-90 guide as the quarter model holds it and modelled
//    whole, at the three levels.
// 3. The README's horn at the normal level with the clearance to the
//    absorbing layer doubled, the near-field box's gap doubled and the run
//    ended at -80 dB instead of -60 dB.
// Prints the tables and, given the markdown file, writes its section "The
// full-wave chain checked". About half an hour of solver on two cores: a
// bench, not a test.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/waveguide.h"
#include "core/decibels.h"
#include "markdown_text.h"
#include "simulation/horn_simulation.h"
#include "simulation/source_model.h"
#include "synthesis/sizing.h"

namespace kalven {
namespace {

constexpr std::string_view kHeading = "## The full-wave chain checked";
constexpr double kMmPerInch = 25.4;

const auto kQuiet = [](const auto&...) {};

std::string dipole_array_table(int threads) {
  const simulation::DipoleArray array{4, 4, 12.5};
  const std::vector<double> frequencies{10.0, 12.0, 14.0};
  simulation::RunSettings settings;
  settings.threads = threads;
  std::ostringstream out;
  out << "| mesh | GHz | closed form dBi | openEMS dBi | difference dB | radiated / box power |\n"
      << "|---|---|---|---|---|---|\n";
  for (const simulation::MeshLevel level : simulation::kMeshLevels) {
    for (const simulation::SourceResult& r :
         simulation::simulate_sources(array, frequencies, simulation::mesh_density(level), settings, kQuiet)) {
      out << "| " << simulation::mesh_level_name(level) << " | " << fixed(r.frequency_ghz, 0) << " | "
          << fixed(r.exact_directivity_dbi, 3) << " | " << fixed(r.directivity_dbi, 3) << " | "
          << signed_fixed(r.directivity_dbi - r.exact_directivity_dbi, 3) << " | " << fixed(r.radiated_w / r.box_w, 4)
          << " |\n";
    }
  }
  return out.str();
}

std::string open_guide_table(int threads) {
  const fabrication::HornDimensions open_guide{22.86, 10.16, 22.86, 10.16, 15.0, 0.0};
  simulation::SimulationRequest request;
  request.frequencies_ghz = {10.0, 12.0};
  request.run.threads = threads;
  std::ostringstream out;
  out << "| mesh | GHz | quarter dBi | whole dBi | difference dB | quarter / whole |S11| dB | energy balance, quarter / "
         "whole |\n|---|---|---|---|---|---|---|\n";
  for (const simulation::MeshLevel level : simulation::kMeshLevels) {
    request.level = level;
    request.extent = simulation::ModelExtent::quarter;
    const simulation::SimulationResult quarter = simulation::simulate(open_guide, request, kQuiet);
    request.extent = simulation::ModelExtent::whole;
    const simulation::SimulationResult whole = simulation::simulate(open_guide, request, kQuiet);
    for (size_t n = 0; n < request.frequencies_ghz.size(); ++n) {
      const simulation::FullWaveFrequency& q = quarter.frequencies[n];
      const simulation::FullWaveFrequency& w = whole.frequencies[n];
      out << "| " << simulation::mesh_level_name(level) << " | " << fixed(q.frequency_ghz, 0) << " | "
          << fixed(q.directivity_dbi, 4) << " | " << fixed(w.directivity_dbi, 4) << " | "
          << signed_fixed(q.directivity_dbi - w.directivity_dbi, 4) << " | " << fixed(q.s11_db, 2) << " / "
          << fixed(w.s11_db, 2) << " | " << fixed(q.power.ratio(), 4) << " / " << fixed(w.power.ratio(), 4) << " |\n";
    }
  }
  return out.str();
}

std::string margins_table(int threads) {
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
  const simulation::SimulationResult base = simulation::simulate(horn, request, kQuiet);
  struct Variant {
    std::string name;
    simulation::ModelMargins margins;
  };
  const simulation::ModelMargins defaults;
  const std::vector<Variant> variants = {
      {"clearance to the absorbing layer doubled",
       {2.0 * defaults.clearance_wavelengths, defaults.near_field_gap_cells, defaults.end_energy_db}},
      {"near-field box's gap doubled",
       {defaults.clearance_wavelengths, 2.0 * defaults.near_field_gap_cells, defaults.end_energy_db}},
      {"run ended at -80 dB", {defaults.clearance_wavelengths, defaults.near_field_gap_cells, -80.0}}};
  std::ostringstream out;
  out << "| change | directivity change at";
  for (const double f : request.frequencies_ghz) out << ' ' << fixed(f, 0) << ",";
  out << " GHz, dB | largest |S11| change, dB |\n|---|---|---|\n| (the normal level as it is, dBi) |";
  for (const simulation::FullWaveFrequency& f : base.frequencies) out << ' ' << fixed(f.directivity_dbi, 3);
  out << " | |\n";
  for (const Variant& variant : variants) {
    request.margins = variant.margins;
    const simulation::SimulationResult changed = simulation::simulate(horn, request, kQuiet);
    out << "| " << variant.name << " |";
    double s11 = 0.0;
    for (size_t n = 0; n < base.frequencies.size(); ++n) {
      out << ' ' << signed_fixed(changed.frequencies[n].directivity_dbi - base.frequencies[n].directivity_dbi, 3);
      s11 = std::max(s11, std::abs(changed.frequencies[n].s11_db - base.frequencies[n].s11_db));
    }
    out << " | " << fixed(s11, 2) << " |\n";
  }
  return out.str();
}

int run(int argc, char** argv) {
  const std::string markdown = argc > 1 ? argv[1] : "";
  const int threads = argc > 2 ? std::atoi(argv[2]) : 2;
  const std::string arrays = dipole_array_table(threads);
  std::cout << arrays << '\n' << std::flush;
  const std::string guides = open_guide_table(threads);
  std::cout << guides << '\n' << std::flush;
  const std::string margins = margins_table(threads);
  std::cout << margins << std::flush;
  if (markdown.empty()) return 0;
  std::ostringstream section;
  section << kHeading << "\n\n"
          << "Written by `bench/full_wave_chain` (openEMS " << "0.0.35, model revision " << simulation::kModelRevision
          << "). What a study of the mesh cannot see is checked here on its own.\n\n"
          << "### Sources of known radiation\n\n"
          << "An array of 8 x 7 short dipoles along y, 12.5 mm apart, in phase, in free space, run through the whole "
             "chain as a horn is (the quarter model with its two symmetry planes, the near-field box closed on every "
             "other side, the fields restored on the symmetry planes, the transform, the quadrature over the sphere), "
             "against its boresight directivity from the dipoles' mutual resistances "
             "(`simulation/source_model.h`); the radiated power against the power through the box.\n\n"
          << arrays << "\n"
          << "### The symmetry planes\n\n"
          << "An open-ended WR-90 guide 15 mm long as the quarter model holds it, against the same guide modelled "
             "whole on the mirrored grid, with no symmetry plane: the mirrors, the restoration of the fields on their "
             "planes and the transform's images give what the whole guide radiates. (The open guide sends a fifth of "
             "its power backwards, some of it along its outer walls, where the recorded fields are least accurate: "
             "its energy balance is the worst of any model here.)\n\n"
          << guides << "\n"
          << "### The lengths every level shares\n\n"
          << "The README's horn at the normal level, 10 to 14 GHz, each length or limit that a mesh study keeps the "
             "same changed on its own (`simulation::ModelMargins`).\n\n"
          << margins;
  if (!write_section(markdown, kHeading, section.str())) {
    std::cerr << "full_wave_chain: cannot write " << markdown << '\n';
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace kalven

int main(int argc, char** argv) { return kalven::run(argc, argv); }
