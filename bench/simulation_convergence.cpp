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
#include <stdexcept>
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

// A frequency's full-wave figures count as converged where, of a design's
// three finest meshes, the middle one lies within this of the finest and the
// finest within this of their extrapolated limit (boresight directivity, dB):
// for the three levels, normal within 0.1 dB of fine and fine within 0.05 dB
// of the limit.
constexpr double kNormalToFineDb = 0.1;
constexpr double kFineToLimitDb = 0.05;
constexpr std::string_view kConvergenceRule =
    "Converged where, of the design's three finest meshes, the middle one's directivity lies within 0.1 dB of "
    "the finest one's and the finest within 0.05 dB of their Richardson limit (bench/simulation_convergence "
    "report).";

json optional_number(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

json cut_json(const std::vector<simulation::CutSample>& cut) {
  json samples = json::array();
  for (const simulation::CutSample& sample : cut) samples.push_back({sample.angle_deg, sample.relative_db});
  return samples;
}

// A mesh: a level's name, or CELLS/WALL_CELLS per wavelength at the highest
// frequency (finer than fine, to show where the levels converge to); the
// second is named in the run's file as "CELLS/WALL_CELLS".
struct Mesh {
  MeshLevel level;
  simulation::MeshDensity density;
  std::string name;
};

std::optional<Mesh> mesh_named(const std::string& name) {
  if (const std::optional<MeshLevel> level = simulation::mesh_level_named(name)) {
    return Mesh{*level, simulation::mesh_density(*level), name};
  }
  double cells = 0.0, wall_cells = 0.0;
  char slash = 0;
  std::istringstream in(name);
  if (in >> cells >> slash >> wall_cells && slash == '/' && in.peek() == EOF && cells > 0.0 && wall_cells > 0.0) {
    return Mesh{MeshLevel::fine, {cells, wall_cells}, name};
  }
  return std::nullopt;
}

int run(int argc, char** argv) {
  if (argc < 8) {
    std::cerr << "usage: simulation_convergence run GAIN_DB FREQ_GHZ GUIDE START:STOP:STEP LEVEL|CELLS/WALL_CELLS OUT.json "
                 "[THREADS]\n";
    return 2;
  }
  const float gain_db = std::stof(argv[2]);
  const float design_ghz = std::stof(argv[3]);
  const std::optional<WaveguideSize> guide = find_waveguide(argv[4]);
  double start = 0.0, stop = 0.0, step = 0.0;
  char colon1 = 0, colon2 = 0;
  std::istringstream band(argv[5]);
  band >> start >> colon1 >> stop >> colon2 >> step;
  const std::optional<Mesh> mesh = mesh_named(argv[6]);
  if (!guide || !band || !mesh || !(step > 0.0)) {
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
  request.level = mesh->level;
  request.density = mesh->density;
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
                 {{"level", mesh->name},
                  {"cells_per_wavelength", mesh->density.cells_per_wavelength},
                  {"wall_cells_per_wavelength", mesh->density.wall_cells_per_wavelength},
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

// A run's solver and transform time, with its solver threads where it had more than one.
std::string run_time_text(const json& run) {
  const std::string minutes =
      fixed((run["solver_seconds"].get<double>() + run["transform_seconds"].get<double>()) / 60.0, 1) + " min";
  const int threads = run.value("threads", 1);
  return threads > 1 ? minutes + " (" + std::to_string(threads) + " threads)" : minutes;
}

// A limit of the mesh sequence and the order observed on the way to it.
struct Extrapolation {
  double limit;
  double order;
};

// Below this observed order the three values are taken as not yet in their
// asymptotic range: a staircased wall's error falls at least as fast as the
// cell, so a smaller order reads a slow drift as a far limit (the 24 dB
// design at 12 GHz: 23.87, 23.90 and 23.93 dBi gave order 0.15 and a limit
// of 24.71). The report shows such a limit in parentheses.
constexpr double kLowestTrustedOrder = 1.0;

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
std::optional<Extrapolation> extrapolated(const std::array<double, 3>& cell, const std::array<double, 3>& value) {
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
  return Extrapolation{value[2] + d2 * std::pow(cell[2], p) / (std::pow(cell[1], p) - std::pow(cell[2], p)), p};
}

std::string limit_text(const std::optional<Extrapolation>& extrapolation) {
  if (!extrapolation) return "no limit";
  const std::string limit = fixed(extrapolation->limit, 2);
  return extrapolation->order < kLowestTrustedOrder ? "(" + limit + ")" : limit;
}

int report(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: simulation_convergence report ACCURACY.md RUN.json...\n";
    return 2;
  }
  // The runs by design, each design's by its cells per wavelength.
  std::map<std::string, std::map<double, json>> designs;
  std::map<std::string, std::string> finest_files;  // the file of each design's finest run
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i]);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[i]);
    const json run = json::parse(in);
    const json& frequencies = run["frequencies"];
    const double first = frequencies.front()["frequency_ghz"].get<double>();
    const double last = frequencies.back()["frequency_ghz"].get<double>();
    const std::string name = run["design"]["guide"].get<std::string>() + ", " +
                             fixed(run["design"]["gain_db"].get<double>(), 0) + " dB at " +
                             fixed(run["design"]["frequency_ghz"].get<double>(), 1) + " GHz, run over " +
                             (first == last ? fixed(first, 1) : fixed(first, 1) + " to " + fixed(last, 1)) + " GHz";
    const double cells = run["mesh"]["cells_per_wavelength"].get<double>();
    designs[name][cells] = run;
    if (designs[name].rbegin()->first == cells) finest_files[name] = argv[i];
  }
  std::ostringstream md;
  md << kSectionHeading << "\n\n"
     << "Written by `simulation_convergence` (bench/simulation_convergence.cpp) from its runs of openEMS 0.0.35\n"
     << "(the raw figures and cuts are in docs/simulation/). Each design is kalven's sizing with the default\n"
     << "phase errors; the full-wave model is `kalven-kit simulate`'s quarter model. Directivity is on boresight;\n"
     << "the model's gain is the aperture model's on-axis gain (it has no losses, so it is its directivity). The\n"
     << "beamwidths are full widths of the E- and H-plane cuts; the model's cuts carry the obliquity factor.\n"
     << "Times are wall clock of one solver thread (two where the table says so) on a two-core machine shared with\n"
     << "compilers and a second run (a thread got from half a core to a whole one). `pattern_accuracy` writes\n"
     << "the file anew: run `simulation_convergence report` after it.\n\n"
     << "A mesh level is set by the run's highest frequency, so a run over 10 to 14 GHz meshes 12 GHz finer than\n"
     << "a run at 12 GHz alone; the 20 dB horn was run both ways. Across the sloped E-plane walls a mesh line\n"
     << "follows the wall's face at every z line of the flare, and lines meant on a face (the rim, the aperture's\n"
     << "corners) lie a ten-thousandth of a cell inside the metal; a run ends when the field energy has fallen\n"
     << "60 dB. Before, the E-plane staircase was rounded to lines that ignored the wall, nodes on a face were\n"
     << "metal or air by the solver's rounding, and runs ended at -40 dB: on the 20 dB horn at 12 GHz the three\n"
     << "levels gave 19.87, 19.98 and 19.82 dBi, with no limit in sight. The extrapolated row is Richardson's, with\n"
     << "the order observed from the three finest meshes' cells (for the levels a wavelength over 15, 20 and 25;\n"
     << "meshes named CELLS/WALL_CELLS are finer ones run to show where the levels converge); it is left out where\n"
     << "the three values do not approach a limit (changes of alternating sign, or a second change too large for\n"
     << "any positive order), and put in parentheses where the observed order is below 1: a staircased wall's\n"
     << "error falls at least as fast as the cell, so the three values are not yet in their asymptotic range and a\n"
     << "slow drift reads as a far limit. A design's finest run counts as converged at the frequencies where the\n"
     << "next coarser mesh lies within 0.1 dB of it and it within 0.05 dB of the extrapolated value (a limit in\n"
     << "parentheses may count: an order of 1 or more would put it nearer still).\n\n"
     << "The excitation's spectrum lies within about 3 dB of its peak across the band. When the band's edges lay\n"
     << "9 dB down, the top frequency strayed: the 20 dB horn read 20.71 and 20.35 dBi at 14 GHz on the normal and\n"
     << "fine meshes of the band run, 20.54 and 20.60 run at 14 GHz alone, and 20.55 on the normal mesh with the\n"
     << "wider pulse; the other frequencies did not move (0.001 dB). Two other parts of the model were checked\n"
     << "and kept: twice and four times the air between the horn and the absorbing layer (half and one\n"
     << "wavelength) moved the 20 dB horn at 14 GHz by 0.007 dB, and closing the near-field box behind the horn\n"
     << "(its back face, around the feed guide) moved the 15 dB design by at most 0.011 dB.\n\n"
     << "Much of the drift that remains is the quarter model's magnetic symmetry wall, measured after these runs\n"
     << "were made. openEMS 0.0.35 applies it half a cell inside the domain, on the first line of the dual grid,\n"
     << "not on the domain's face at x = 0: the feed guide's TE-10 phase constant, read from the three voltage\n"
     << "planes at the fine mesh over 10 to 14 GHz, is that of a WR-90 guide 22.07 to 22.19 mm wide (22.86 mm\n"
     << "built, first x cell 0.82 mm). With the first two x lines half a cell either side of the symmetry plane\n"
     << "it reads 22.89 to 23.03 mm, the rest being the mesh's dispersion. So every run here models a horn one\n"
     << "first x cell narrower than the one built, an error that shrinks with the cell. On an open-ended WR-90\n"
     << "guide (3 mm walls) the directivity at 10 GHz fell 0.11 dB from coarse to 50 cells a wavelength (7.43,\n"
     << "7.42, 7.38, 7.35, 7.32 dBi); with the plane straddled the four meshes up to 35 agree within 0.03 dB.\n"
     << "On the 15 dB design with 3 mm walls it takes the spread from coarse to 35 cells a wavelength at 11 and\n"
     << "12 GHz from 0.08 and 0.11 dB to 0.03 and 0.09 dB. Which node of the near-field faces the transform\n"
     << "should take as lying on the mirror plane then still moves the result by 0.03 to 0.07 dB; a model that\n"
     << "does not use the magnetic plane is the check that settles it, before the references are run again.\n\n";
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
    for (const auto& [cells, run] : runs) {
      md << "| " << run["mesh"]["level"].get<std::string>() << " | " << run["mesh"]["cells"].get<int64_t>() << " | "
         << run_time_text(run) << " |";
      for (const json& f : run["frequencies"]) md << ' ' << fixed(f["directivity_dbi"], 2) << " |";
      md << '\n';
    }
    if (runs.size() >= 3) {
      // The three finest meshes.
      std::vector<const json*> finest_three;
      for (auto r = runs.rbegin(); finest_three.size() < 3; ++r) finest_three.insert(finest_three.begin(), &r->second);
      json finest_run = runs.rbegin()->second;
      bool every_frequency = true;
      md << "| extrapolated | | |";
      for (size_t n = 0; n < any["frequencies"].size(); ++n) {
        std::array<double, 3> cell{}, value{};
        for (size_t level = 0; level < 3; ++level) {
          cell[level] = 1.0 / (*finest_three[level])["mesh"]["cells_per_wavelength"].get<double>();
          value[level] = (*finest_three[level])["frequencies"][n]["directivity_dbi"].get<double>();
        }
        const std::optional<Extrapolation> extrapolation = extrapolated(cell, value);
        md << ' ' << limit_text(extrapolation) << " |";
        const bool converged = extrapolation && std::abs(value[1] - value[2]) <= kNormalToFineDb &&
                               std::abs(value[2] - extrapolation->limit) <= kFineToLimitDb;
        finest_run["frequencies"][n]["converged"] = converged;
        every_frequency = every_frequency && converged;
      }
      md << "\n| converged (finest) | | |";
      for (const json& f : finest_run["frequencies"]) md << ' ' << (f["converged"].get<bool>() ? "yes" : "no") << " |";
      md << '\n';
      // The finest run records where its convergence was shown, for the
      // gain models' comparison (bench/model_accuracy).
      finest_run["converged"] = every_frequency;
      finest_run["convergence"] = std::string(kConvergenceRule);
      std::ofstream marked(finest_files.at(name), std::ios::trunc);
      marked << finest_run.dump(1) << '\n';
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
