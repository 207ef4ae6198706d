// The aperture model against openEMS, and the convergence of the full-wave
// results with the mesh.
//
//   simulation_convergence run GAIN_DB FREQ_GHZ GUIDE START:STOP:STEP LEVEL OUT.json [THREADS]
//     designs the horn (kalven's sizing, default phase errors, E plane fixed),
//     runs it at one mesh level over the band and writes the full-wave
//     figures, the model's beside them, the cuts, the mesh and the run time.
//   simulation_convergence report ACCURACY.md RUN.json...
//     writes the section "The model against openEMS" at the end of the file
//     (replacing the one there): per design, the directivity at each mesh
//     with its Richardson extrapolation where the sequence is monotone, and
//     the model against the finest mesh.
//
// Runs take minutes to a quarter of an hour each: this is a bench, not a test.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/waveguide.h"
#include "core/decibels.h"
#include "simulation/horn_simulation.h"
#include "synthesis/sizing.h"

namespace kalven {
namespace {

using nlohmann::json;
using simulation::MeshLevel;

constexpr double kMmPerInch = 25.4;
constexpr float kDefaultSe = 0.26f;  // kalven's default phase-error targets
constexpr float kDefaultSh = 0.4f;
constexpr std::string_view kSectionHeading = "## The model against openEMS";

json optional_number(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

json cut_json(const std::vector<simulation::CutSample>& cut) {
  json samples = json::array();
  for (const simulation::CutSample& sample : cut) samples.push_back({sample.angle_deg, sample.relative_db});
  return samples;
}

std::optional<MeshLevel> level_named(std::string_view name) {
  for (const MeshLevel level : simulation::kMeshLevels) {
    if (simulation::mesh_level_name(level) == name) return level;
  }
  return std::nullopt;
}

int run(int argc, char** argv) {
  if (argc < 8) {
    std::cerr << "usage: simulation_convergence run GAIN_DB FREQ_GHZ GUIDE START:STOP:STEP LEVEL OUT.json [THREADS]\n";
    return 2;
  }
  const float gain_db = std::stof(argv[2]);
  const float design_ghz = std::stof(argv[3]);
  const std::optional<WaveguideSize> guide = find_waveguide(argv[4]);
  double start = 0.0, stop = 0.0, step = 0.0;
  char colon1 = 0, colon2 = 0;
  std::istringstream band(argv[5]);
  band >> start >> colon1 >> stop >> colon2 >> step;
  const std::optional<MeshLevel> level = level_named(argv[6]);
  if (!guide || !band || !level || !(step > 0.0)) {
    std::cerr << "simulation_convergence: bad guide, band or mesh level\n";
    return 2;
  }
  const DesignGoal goal{db_to_power_ratio(gain_db), guide->width_in, guide->height_in, design_ghz, kDefaultSe,
                        kDefaultSh};
  const HornDesign design = design_horn(goal, LengthFixer::e_plane);
  const fabrication::HornDimensions dimensions{design.horn.width * kMmPerInch, design.horn.height * kMmPerInch,
                                               guide->width_in * kMmPerInch, guide->height_in * kMmPerInch,
                                               design.axial_length * kMmPerInch};
  simulation::SimulationRequest request;
  for (double f = start; f <= stop + step / 2.0; f += step) request.frequencies_ghz.push_back(f);
  request.level = *level;
  request.threads = argc > 8 ? std::atoi(argv[8]) : 1;

  const simulation::SimulationResult result = simulation::simulate(dimensions, request, [](const auto&) {});
  json document{{"design", {{"gain_db", gain_db}, {"frequency_ghz", design_ghz}, {"guide", guide->eia}}},
                {"dimensions_mm",
                 {{"A", dimensions.aperture_width_mm},
                  {"B", dimensions.aperture_height_mm},
                  {"a", dimensions.guide_width_mm},
                  {"b", dimensions.guide_height_mm},
                  {"L", dimensions.axial_length_mm},
                  {"throat_section", dimensions.throat_section_mm}}},
                {"mesh",
                 {{"level", simulation::mesh_level_name(*level)},
                  {"cells_per_wavelength", simulation::mesh_density(*level).cells_per_wavelength},
                  {"wall_cells_per_wavelength", simulation::mesh_density(*level).wall_cells_per_wavelength},
                  {"cells", result.cells}}},
                {"solver_seconds", result.solver_seconds},
                {"transform_seconds", result.transform_seconds},
                {"threads", request.threads},
                {"frequencies", json::array()}};
  for (const simulation::FullWaveFrequency& f : result.frequencies) {
    const simulation::ModelFigures model = simulation::aperture_model_figures(f.frequency_ghz, design.horn);
    document["frequencies"].push_back(
        {{"frequency_ghz", f.frequency_ghz},
         {"s11_db", f.s11_db},
         {"directivity_dbi", f.directivity_dbi},
         {"realized_gain_dbi", f.realized_gain_dbi},
         {"e_3db_deg", optional_number(f.e_plane.at_3db_deg)},
         {"e_10db_deg", optional_number(f.e_plane.at_10db_deg)},
         {"h_3db_deg", optional_number(f.h_plane.at_3db_deg)},
         {"h_10db_deg", optional_number(f.h_plane.at_10db_deg)},
         {"model",
          {{"gain_dbi", model.gain_dbi},
           {"e_3db_deg", optional_number(model.e_plane.at_3db_deg)},
           {"e_10db_deg", optional_number(model.e_plane.at_10db_deg)},
           {"h_3db_deg", optional_number(model.h_plane.at_3db_deg)},
           {"h_10db_deg", optional_number(model.h_plane.at_10db_deg)}}},
         {"e_cut", cut_json(f.e_cut)},
         {"h_cut", cut_json(f.h_cut)}});
  }
  std::ofstream out(argv[7]);
  out << document.dump(1) << '\n';
  if (!out) {
    std::cerr << "simulation_convergence: cannot write " << argv[7] << '\n';
    return 4;
  }
  std::cout << argv[7] << ": " << result.cells << " cells, solver " << result.solver_seconds << " s, transform "
            << result.transform_seconds << " s\n";
  return 0;
}

std::string fixed(double value, int digits) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(digits) << value;
  return text.str();
}

std::string fixed(const json& value, int digits) { return value.is_number() ? fixed(value.get<double>(), digits) : "—"; }

std::string time_text(double seconds) { return fixed(seconds / 60.0, 1) + " min"; }

// Richardson's extrapolation of values f1, f2, f3 on meshes of cells h1 >
// h2 > h3 (here a wavelength over the level's cells per wavelength), when
// they approach a limit monotonically: with f = f* + C h^p, the observed
// order p solves (h1^p - h2^p) / (h2^p - h3^p) = (f1 - f2) / (f2 - f3)
// (found by bisection; the left side grows with p), and the limit is
// f* = f3 + (f3 - f2) h3^p / (h2^p - h3^p). Source: L. F. Richardson,
// Phil. Trans. R. Soc. A 210 (1911); P. J. Roache, Verification and
// Validation in Computational Science and Engineering (1998), for unequal
// refinement ratios. Orders beyond 8 are taken as 8: the finest value is
// then the limit to within a few thousandths of its change.
std::optional<double> extrapolated(const std::array<double, 3>& cell, const std::array<double, 3>& value) {
  const double d1 = value[1] - value[0];
  const double d2 = value[2] - value[1];
  if (d1 == 0.0 || d2 == 0.0 || (d1 > 0.0) != (d2 > 0.0)) return std::nullopt;
  const auto ratio_at = [&](double p) {
    return (std::pow(cell[0], p) - std::pow(cell[1], p)) / (std::pow(cell[1], p) - std::pow(cell[2], p));
  };
  constexpr double kHighestOrder = 8.0;
  const double observed = d1 / d2;
  // As p tends to 0 the ratio tends to ln(h1/h2) / ln(h2/h3): a smaller
  // observed ratio is a sequence that does not converge.
  if (!(observed > std::log(cell[0] / cell[1]) / std::log(cell[1] / cell[2]))) return std::nullopt;
  double low = 1e-6, high = kHighestOrder;
  if (observed < ratio_at(high)) {
    for (int i = 0; i < 100; ++i) {
      const double mid = (low + high) / 2.0;
      (ratio_at(mid) < observed ? low : high) = mid;
    }
  }
  const double p = high;
  return value[2] + d2 * std::pow(cell[2], p) / (std::pow(cell[1], p) - std::pow(cell[2], p));
}

int report(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: simulation_convergence report ACCURACY.md RUN.json...\n";
    return 2;
  }
  // The runs by design, each design's by mesh level.
  std::map<std::string, std::map<int, json>> designs;
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i]);
    const json run = json::parse(in);
    const json& frequencies = run["frequencies"];
    const double first = frequencies.front()["frequency_ghz"].get<double>();
    const double last = frequencies.back()["frequency_ghz"].get<double>();
    const std::string name = run["design"]["guide"].get<std::string>() + ", " +
                             fixed(run["design"]["gain_db"].get<double>(), 0) + " dB at " +
                             fixed(run["design"]["frequency_ghz"].get<double>(), 1) + " GHz, run over " +
                             (first == last ? fixed(first, 1) : fixed(first, 1) + " to " + fixed(last, 1)) + " GHz";
    const int level =
        static_cast<int>(*level_named(run["mesh"]["level"].get<std::string>()));
    designs[name][level] = run;
  }
  std::ostringstream md;
  md << kSectionHeading << "\n\n"
     << "Written by `simulation_convergence` (bench/simulation_convergence.cpp) from its runs of openEMS 0.0.35\n"
     << "(the raw figures and cuts are in docs/simulation/). Each design is kalven's sizing with the default\n"
     << "phase errors; the full-wave model is `kalven-kit simulate`'s quarter model. Directivity is on boresight;\n"
     << "the model's gain is the aperture model's on-axis gain (it has no losses, so it is its directivity). The\n"
     << "beamwidths are full widths of the E- and H-plane cuts; the model's cuts carry the obliquity factor.\n"
     << "Times are wall clock of one solver thread on a machine shared with compilers (the solver got a fifth to\n"
     << "a half of a core), so they overstate a dedicated core's by two to five times. `pattern_accuracy` writes\n"
     << "the file anew: run `simulation_convergence report` after it.\n\n"
     << "A mesh level is set by the run's highest frequency, so a run over 10 to 14 GHz meshes 12 GHz finer than\n"
     << "a run at 12 GHz alone; the 20 dB horn was run both ways. Beyond the mesh, two settings were measured on\n"
     << "it at the coarse mesh over 10 to 14 GHz: ending the run when the field energy has fallen 60 dB instead\n"
     << "of the default 40 dB raises the directivity by 0.04 to 0.10 dB (0.07 at 12 GHz, 0.08 at 14 GHz), and\n"
     << "the band's edges must lie well inside the Gaussian pulse: with the edges beyond its 20 dB corners the\n"
     << "14 GHz directivity came out 1.9 dB high (the default pulse puts the edges 9 dB down). The walls' faces\n"
     << "lie on mesh lines, where rounding decides whether an edge on a face is metal: two runs of the 20 dB horn\n"
     << "at the normal mesh whose dimensions differed by 10^-5 mm (float rounding) gave 19.74 and 19.79 dBi at 12 GHz. That\n"
     << "noise is of the size of the differences between the levels, which is why the sequences are not monotone.\n\n";
  for (const auto& [name, runs] : designs) {
    md << "### " << name << "\n\n";
    const json& any = runs.begin()->second;
    md << "A = " << fixed(any["dimensions_mm"]["A"].get<double>(), 1) << " mm, B = "
       << fixed(any["dimensions_mm"]["B"].get<double>(), 1) << " mm, L = "
       << fixed(any["dimensions_mm"]["L"].get<double>(), 1) << " mm.\n\n";
    md << "Boresight directivity (dBi) by mesh:\n\n| mesh | cells | run time |";
    for (const json& f : any["frequencies"]) md << ' ' << fixed(f["frequency_ghz"], 1) << " GHz |";
    md << "\n|---|---|---|";
    for (size_t n = 0; n < any["frequencies"].size(); ++n) md << "---|";
    md << '\n';
    for (const auto& [level, run] : runs) {
      md << "| " << run["mesh"]["level"].get<std::string>() << " | " << run["mesh"]["cells"].get<int64_t>() << " | "
         << time_text(run["solver_seconds"].get<double>() + run["transform_seconds"].get<double>()) << " |";
      for (const json& f : run["frequencies"]) md << ' ' << fixed(f["directivity_dbi"], 2) << " |";
      md << '\n';
    }
    if (runs.size() == simulation::kMeshLevels.size()) {
      md << "| extrapolated | | |";
      for (size_t n = 0; n < any["frequencies"].size(); ++n) {
        std::array<double, 3> cell{}, value{};
        for (size_t level = 0; level < 3; ++level) {
          cell[level] = 1.0 / runs.at(static_cast<int>(level))["mesh"]["cells_per_wavelength"].get<double>();
          value[level] = runs.at(static_cast<int>(level))["frequencies"][n]["directivity_dbi"].get<double>();
        }
        const std::optional<double> limit = extrapolated(cell, value);
        md << ' ' << (limit ? fixed(*limit, 2) : std::string("not monotone")) << " |";
      }
      md << '\n';
    }
    md << "| model | | |";
    for (const json& f : any["frequencies"]) md << ' ' << fixed(f["model"]["gain_dbi"], 2) << " |";
    md << "\n\n";

    const json& finest = runs.rbegin()->second;
    md << "The model against the " << finest["mesh"]["level"].get<std::string>()
       << " mesh (model / openEMS):\n\n"
       << "| GHz | directivity dBi | S11 dB | E 3 dB ° | E 10 dB ° | H 3 dB ° | H 10 dB ° |\n"
       << "|---|---|---|---|---|---|---|\n";
    for (const json& f : finest["frequencies"]) {
      const json& m = f["model"];
      md << "| " << fixed(f["frequency_ghz"], 1) << " | " << fixed(m["gain_dbi"], 2) << " / "
         << fixed(f["directivity_dbi"], 2) << " | " << fixed(f["s11_db"], 1);
      for (const char* key : {"e_3db_deg", "e_10db_deg", "h_3db_deg", "h_10db_deg"}) {
        md << " | " << fixed(m[key], 1) << " / " << fixed(f[key], 1);
      }
      md << " |\n";
    }
    md << '\n';
  }

  // The section replaces the one already at the end of the file.
  std::string text;
  {
    std::ifstream in(argv[2]);
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  const size_t at = text.find(kSectionHeading);
  if (at != std::string::npos) text.erase(at);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty()) text += "\n\n";
  text += md.str();
  std::ofstream out(argv[2], std::ios::trunc);
  out << text;
  return out ? 0 : 4;
}

}  // namespace
}  // namespace kalven

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "run") return kalven::run(argc, argv);
    if (mode == "report") return kalven::report(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "simulation_convergence: " << error.what() << '\n';
    return 1;
  }
  std::cerr << "usage: simulation_convergence run|report ...\n";
  return 2;
}
