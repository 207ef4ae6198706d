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

#include "analysis/gain_models.h"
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
    "the finest one's and the finest within 0.05 dB of their Richardson limit, or, where the three oscillate or "
    "lie within 0.01 dB, half their range is within 0.05 dB (bench/simulation_convergence report).";
constexpr std::string_view kEarlierModel =
    "Not checked: made with an earlier revision of the full-wave model (model_revision) than the current one.";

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
  request.run.threads = argc > 8 ? std::atoi(argv[8]) : 1;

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
                {"threads", request.run.threads},
                {"model_revision", simulation::kModelRevision},
                {"frequencies", json::array()}};
  for (const simulation::FullWaveFrequency& f : result.frequencies) {
    const ModelResponse model = classical_aperture_response(static_cast<float>(f.frequency_ghz), design.horn);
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
          {{"gain_dbi", model.directivity_dbi},
           {"e_3db_deg", optional_number(model.e_3db_deg)},
           {"e_10db_deg", optional_number(model.e_10db_deg)},
           {"h_3db_deg", optional_number(model.h_3db_deg)},
           {"h_10db_deg", optional_number(model.h_10db_deg)}}},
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

// The model that made a run: runs from before the revision was recorded are
// of the first.
int32_t model_revision(const json& run) { return run.value("model_revision", 1); }

std::string revision_text(const json& run) {
  const int32_t revision = model_revision(run);
  return revision == simulation::kModelRevision ? "" : " (model " + std::to_string(revision) + ")";
}

void write_run(const std::string& file, const json& run) {
  std::ofstream out(file, std::ios::trunc);
  out << run.dump(1) << '\n';
  if (!out) throw std::runtime_error("cannot write " + file);
}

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
// cell, so a smaller order reads a slow drift as a far limit (the 20 dB
// design at 10 GHz: 19.02, 19.00 and 18.98 dBi at 20, 25 and 35 cells per
// wavelength give order 0.41 and a limit of 18.85). The report shows such a
// limit in parentheses.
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

// A run's own spread: it ends when the field energy has fallen 60 dB, and
// the spectra it leaves out move the directivity by under 0.01 dB
// (simulation/horn_model.cpp). Three values within it show no order.
constexpr double kRunSpreadDb = 0.01;

// Where the three values oscillate (their changes alternate in sign), or lie
// within a run's own spread, they have no Richardson limit; half their range
// bounds the finest one's error instead. Source: F. Stern, R. V. Wilson,
// H. W. Coleman and E. G. Paterson, J. Fluids Eng. 123 (2001) 793,
// oscillatory convergence.
std::optional<double> bounding_half_range(const std::array<double, 3>& value) {
  const double d1 = value[1] - value[0];
  const double d2 = value[2] - value[1];
  const double range = std::max({value[0], value[1], value[2]}) - std::min({value[0], value[1], value[2]});
  if (!(d1 * d2 < 0.0) && !(range <= kRunSpreadDb)) return std::nullopt;
  return range / 2.0;
}

std::string limit_text(const std::optional<Extrapolation>& extrapolation, const std::optional<double>& half_range) {
  if (half_range) return "±" + fixed(*half_range, 2);
  if (!extrapolation) return "no limit";
  const std::string limit = fixed(extrapolation->limit, 2);
  return extrapolation->order < kLowestTrustedOrder ? "(" + limit + ")" : limit;
}

int report(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: simulation_convergence report ACCURACY.md RUN.json...\n";
    return 2;
  }
  // The runs by design, each design's by its cells per wavelength, with the
  // file each came from.
  std::map<std::string, std::map<double, json>> designs;
  std::map<std::string, std::map<double, std::string>> files;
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
    files[name][cells] = argv[i];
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
     << "meshes named CELLS/WALL_CELLS are finer ones run to show where the levels converge). Where the three\n"
     << "values oscillate (changes of alternating sign), or lie within 0.01 dB (a run's own spread), the row gives\n"
     << "half their range instead, as a bound on the finest one's error (Stern, Wilson, Coleman and Paterson,\n"
     << "J. Fluids Eng. 123, 2001); it reads \"no limit\" where a second change is too large for any positive\n"
     << "order, and puts a limit in parentheses where the observed order is below 1: a staircased wall's error\n"
     << "falls at least as fast as the cell, so the three values are not yet in their asymptotic range and a slow\n"
     << "drift reads as a far limit. A design's finest run counts as converged at the frequencies where the next\n"
     << "coarser mesh lies within 0.1 dB of it and it within 0.05 dB of the extrapolated value, or the half range\n"
     << "is within 0.05 dB (a limit in parentheses may count: an order of 1 or more would put it nearer still).\n\n"
     << "The excitation's spectrum lies within about 3 dB of its peak across the band. When the band's edges lay\n"
     << "9 dB down, the top frequency strayed: the 20 dB horn read 20.71 and 20.35 dBi at 14 GHz on the normal and\n"
     << "fine meshes of the band run, 20.54 and 20.60 run at 14 GHz alone, and 20.55 on the normal mesh with the\n"
     << "wider pulse; the other frequencies did not move (0.001 dB). Two other parts of the model were checked\n"
     << "and kept: twice and four times the air between the horn and the absorbing layer (half and one\n"
     << "wavelength) moved the 20 dB horn at 14 GHz by 0.007 dB, and closing the near-field box behind the horn\n"
     << "(its back face, around the feed guide) moved the 15 dB design by at most 0.011 dB.\n\n"
     << "The model's revision 2 (`model_revision` in each run; rows marked \"model 1\" are of the first) puts the\n"
     << "magnetic symmetry wall on its plane and gives the walls one thickness at every level. openEMS 0.0.35\n"
     << "applies the magnetic wall of the domain's low x face half a cell inside the domain, on the first line of\n"
     << "the dual grid. The first model's grid started on the plane x = 0, so it modelled a horn one first x cell\n"
     << "narrower than the one built: the feed guide's TE-10 phase constant, read from the three voltage planes\n"
     << "at the fine mesh over 10 to 14 GHz, was that of a WR-90 guide 22.07 to 22.19 mm wide (22.86 mm built,\n"
     << "first x cell 0.82 mm). With the first two x lines half a cell either side of the plane it is 22.89 to\n"
     << "23.03 mm, the rest being the mesh's dispersion, and an open-ended WR-90 guide radiates as a model of its\n"
     << "whole width (no magnetic wall) does, within 0.003 dB at the coarse, normal and fine meshes; starting on\n"
     << "the plane it stood 0.17 dB higher at the coarse mesh and 0.11 dB at the fine one. The walls were two\n"
     << "cells of each level thick and thinned as the mesh refined; they are now the coarse level's thickness at\n"
     << "every level. On the 15 dB design the spread of the five meshes from coarse to 50 cells a wavelength\n"
     << "fell from 0.14, 0.24 and 0.26 dB at 10, 11 and 12 GHz to 0.05, 0.07 and 0.14 dB. Convergence is checked\n"
     << "among a design's runs of the current model; a finest run of the first model counts as unconverged.\n\n";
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
    std::map<double, const json*> current;  // the runs of the model as it is now
    for (const auto& [cells, run] : runs) {
      md << "| " << run["mesh"]["level"].get<std::string>() << revision_text(run) << " | "
         << run["mesh"]["cells"].get<int64_t>() << " | " << run_time_text(run) << " |";
      for (const json& f : run["frequencies"]) md << ' ' << fixed(f["directivity_dbi"], 2) << " |";
      md << '\n';
      if (model_revision(run) == simulation::kModelRevision) current[cells] = &run;
    }
    // A finest run of an earlier model is not checked against the current one.
    if (model_revision(runs.rbegin()->second) != simulation::kModelRevision) {
      json finest_run = runs.rbegin()->second;
      for (json& f : finest_run["frequencies"]) f["converged"] = false;
      finest_run["converged"] = false;
      finest_run["convergence"] = std::string(kEarlierModel);
      write_run(files.at(name).rbegin()->second, finest_run);
    }
    if (current.size() >= 3) {
      // The three finest meshes of the current model.
      std::vector<const json*> finest_three;
      for (auto r = current.rbegin(); finest_three.size() < 3; ++r) {
        finest_three.insert(finest_three.begin(), r->second);
      }
      json finest_run = *current.rbegin()->second;
      bool every_frequency = true;
      md << "| extrapolated | | |";
      for (size_t n = 0; n < any["frequencies"].size(); ++n) {
        std::array<double, 3> cell{}, value{};
        for (size_t level = 0; level < 3; ++level) {
          cell[level] = 1.0 / (*finest_three[level])["mesh"]["cells_per_wavelength"].get<double>();
          value[level] = (*finest_three[level])["frequencies"][n]["directivity_dbi"].get<double>();
        }
        const std::optional<Extrapolation> extrapolation = extrapolated(cell, value);
        const std::optional<double> half_range = bounding_half_range(value);
        md << ' ' << limit_text(extrapolation, half_range) << " |";
        const bool converged = std::abs(value[1] - value[2]) <= kNormalToFineDb &&
                               ((extrapolation && std::abs(value[2] - extrapolation->limit) <= kFineToLimitDb) ||
                                (half_range && *half_range <= kFineToLimitDb));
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
      write_run(files.at(name).at(current.rbegin()->first), finest_run);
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
