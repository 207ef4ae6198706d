// The full-wave references and every gain model scored against them, from
// the documents of `kalven-kit simulate --mesh study --format json`
// (docs/simulation/*-study.json):
//
//   full_wave_references ACCURACY.md STUDY.json...
//
// writes (or replaces) three sections of the markdown file:
// - "The full-wave references": per design, the directivity on each mesh
//   level, its grid convergence index, the energy balance of each level and
//   |S11|, with each level's cells and time;
// - "Each mesh level's uncertainty": per level and figure, the largest (and
//   the median) distance of the level's value from the edge of the finest
//   value's band, over every design and frequency: what a single-level run
//   states (it also prints the table as simulation/mesh_study.cpp holds it);
// - "Gain models against full-wave results": every model's directivity and
//   beamwidths against the references with their uncertainty, each
//   model's errors summed up, and where a model beats the classical one by
//   more than the reference's uncertainty, on the designs no model choice
//   was made on and on the others apart.
// The models are computed afresh for each document's horn (kalven's design
// of its inputs).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/gain_models.h"
#include "analysis/waveguide.h"
#include "core/decibels.h"
#include "markdown_text.h"
#include "synthesis/sizing.h"

namespace kalven {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kReferencesHeading = "## The full-wave references";
constexpr std::string_view kLevelsHeading = "## Each mesh level's uncertainty";
constexpr std::string_view kModelsHeading = "## Gain models against full-wave results";
constexpr double kTenDb = -10.0;

// The designs the gain models' choices were made on (the diffraction model's
// returning modes and quadratic H-plane front, analysis/diffraction_model.cpp,
// were set against full-wave runs of these): a model's lead over the
// classical one counts as shown only on the others.
struct TunedDesign {
  std::string_view guide;
  double gain_db;
};
constexpr TunedDesign kTunedDesigns[] = {{"WR-90", 15.0}, {"WR-90", 17.0}, {"WR-90", 20.0},
                                        {"WR-90", 24.0}, {"WR-62", 18.0}};

// The figures scored, as the documents name them.
struct Figure {
  std::string_view key;   // "directivity_dBi"
  std::string_view name;  // "directivity, dB"
  int decimals;
};
constexpr Figure kFigures[] = {{"directivity_dBi", "directivity, dB", 2},
                               {"e_3db_beamwidth_deg", "E 3 dB, deg", 1},
                               {"h_3db_beamwidth_deg", "H 3 dB, deg", 1},
                               {"e_10db_beamwidth_deg", "E 10 dB, deg", 1},
                               {"h_10db_beamwidth_deg", "H 10 dB, deg", 1}};
constexpr size_t kDirectivity = 0;
constexpr size_t kE10 = 3;

// The figures a level reports, by the single-level keys.
constexpr std::string_view kLevelFigures[] = {"s11_dB", "directivity_dBi", "realized_gain_dBi",
                                              "e_3db_beamwidth_deg", "e_10db_beamwidth_deg",
                                              "h_3db_beamwidth_deg", "h_10db_beamwidth_deg"};

std::optional<double> number(const Json& value) {
  if (value.is_null()) return std::nullopt;
  return value.get<double>();
}

struct Study {
  std::string file;
  std::string guide;
  double gain_db;
  double frequency_ghz;
  bool tuned;
  Horn horn;
  Json document;
};

Study study_of(const std::string& path) {
  std::ifstream in(path);
  Json document = Json::parse(in);
  if (document.at("command") != "simulate" || document.at("uncertainty").at("basis") != "study") {
    throw std::runtime_error(path + " is not a study of kalven-kit simulate");
  }
  const Json& inputs = document.at("inputs");
  const std::string guide_name = inputs.at("guide").at("designation").get<std::string>();
  const WaveguideSize guide = find_waveguide(guide_name).value();
  const float gain = inputs.at("gain_goal_dB").get<float>();
  const float frequency = inputs.at("frequency_GHz").get<float>();
  const HornDesign design = design_horn({db_to_power_ratio(gain), guide.width_in, guide.height_in, frequency,
                                         inputs.at("se").get<float>(), inputs.at("sh").get<float>()},
                                        inputs.at("fix") == "h" ? LengthFixer::h_plane : LengthFixer::e_plane);
  bool tuned = false;
  for (const TunedDesign& t : kTunedDesigns) tuned = tuned || (t.guide == guide_name && t.gain_db == gain);
  const std::string file = path.substr(path.find_last_of('/') + 1);
  return {file, guide_name, gain, frequency, tuned, design.horn, std::move(document)};
}

std::string design_name(const Study& s) {
  const Json& inputs = s.document.at("inputs");
  std::string name = s.guide + ", " + fixed(s.gain_db, 0) + " dB at " + fixed(s.frequency_ghz, 1) + " GHz";
  if (inputs.at("se") != 0.26 || inputs.at("sh") != 0.4) {
    name += " (se " + fixed(inputs.at("se").get<double>(), 2) + ", sh " + fixed(inputs.at("sh").get<double>(), 2) + ")";
  }
  if (inputs.at("fix") == "h") name += ", H plane fixed";
  return name;
}

// True when a cut ([angle, dB] pairs from 0 degrees) falls without a rise
// from boresight to its first level at or below -10 dB: where it does not,
// the 10 dB width jumps across a shoulder, and is not scored.
bool falls_to_ten_db_without_shoulder(const Json& cut) {
  double previous = 1.0;
  for (const Json& point : cut) {
    const double level = point.at(1).get<double>();
    if (level > previous) return false;
    if (level <= kTenDb) return true;
    previous = level;
  }
  return false;
}

// --- The references ------------------------------------------------------

std::string references_section(const std::vector<Study>& studies) {
  std::ostringstream md;
  md << kReferencesHeading << "\n\n"
     << "Written by `bench/full_wave_references` from `docs/simulation/*-study.json`: each design run by "
        "`kalven-kit simulate --mesh study` (model revision "
     << studies.front().document.at("model_revision").get<int>()
     << ") on the three geometrically similar levels, 14, 20 and 28 cells a wavelength at the band's top frequency "
        "(every other length the same at each). A figure's uncertainty is the grid convergence index of the three "
        "(first order, the staircase's; safety factor 1.25; the coarser pair's step scaled to the finest bounds it "
        "from below): the band about the fine level's value that holds the mesh-converged one. The energy balance is "
        "the radiated power over the power the horn accepts from the guide.\n";
  for (const Study& s : studies) {
    const Json& levels = s.document.at("levels");
    md << "\n### " << design_name(s) << (s.tuned ? "" : ", no model choice made on it") << "\n\n";
    for (const Json& level : levels) {
      md << "- " << level.at("level").get<std::string>() << ": " << level.at("cells").get<long>() << " cells, solver "
         << fixed(level.at("solver_seconds").get<double>() / 60.0, 1) << " min\n";
    }
    md << "\n| GHz | coarse dBi | normal dBi | fine dBi | +- dB | balance coarse / normal / fine | |S11| dB, fine +- |\n"
       << "|---|---|---|---|---|---|---|\n";
    const Json& frequencies = s.document.at("frequencies");
    for (size_t n = 0; n < frequencies.size(); ++n) {
      const Json& f = frequencies[n];
      md << "| " << fixed(f.at("frequency_GHz").get<double>(), 2) << " |";
      for (const Json& level : levels) md << ' ' << fixed(level.at("frequencies")[n].at("directivity_dBi").get<double>(), 3) << " |";
      md << ' ' << fixed(f.at("directivity_dBi").at("uncertainty").get<double>(), 3) << " |";
      for (size_t l = 0; l < levels.size(); ++l) {
        md << (l == 0 ? " " : " / ") << fixed(levels[l].at("frequencies")[n].at("power").at("energy_balance").get<double>(), 4);
      }
      md << " | " << fixed(f.at("s11_dB").at("openems").get<double>(), 1) << " +- "
         << fixed(f.at("s11_dB").at("uncertainty").get<double>(), 1) << " |\n";
    }
  }
  return md.str();
}

// --- Each level's uncertainty ---------------------------------------------

std::string levels_section(const std::vector<Study>& studies) {
  // distances[level][figure]: |level - fine| + fine's index, over designs and frequencies
  std::map<std::string, std::map<std::string_view, std::vector<double>>> distances;
  for (const Study& s : studies) {
    const Json& levels = s.document.at("levels");
    const Json& frequencies = s.document.at("frequencies");
    for (size_t n = 0; n < frequencies.size(); ++n) {
      for (const std::string_view figure : kLevelFigures) {
        const std::optional<double> fine = number(frequencies[n].at(std::string(figure)).at("openems"));
        const std::optional<double> index = number(frequencies[n].at(std::string(figure)).at("uncertainty"));
        if (!fine || !index) continue;
        for (const Json& level : levels) {
          const std::optional<double> value = number(level.at("frequencies")[n].at(std::string(figure)));
          if (value) distances[level.at("level")][figure].push_back(std::abs(*value - *fine) + *index);
        }
      }
    }
  }
  std::ostringstream md;
  md << kLevelsHeading << "\n\n"
     << "What a single level's figure is off the mesh-converged value over the frequencies of the references "
        "above: its distance from the fine level's value plus that value's grid convergence index, the distance "
        "nine in ten of them stay within, then the median and the largest. `kalven-kit simulate` on one level "
        "states the first as its uncertainty (`simulation/mesh_study.cpp`); `--mesh study` measures a horn's own. "
        "The E-plane 10 dB width's largest are the jumps across a shoulder of the cut near -10 dB.\n\n"
     << "| level | |S11| dB | directivity dB | realized gain dB | E 3 dB deg | E 10 dB deg | H 3 dB deg | H 10 dB deg |\n"
     << "|---|---|---|---|---|---|---|---|\n";
  std::ostringstream code;
  for (const std::string level : {"coarse", "normal", "fine"}) {
    md << "| " << level << " |";
    code << "    case MeshLevel::" << level << ":\n      return {";
    for (const std::string_view figure : kLevelFigures) {
      std::vector<double> values = distances[level][figure];
      if (values.empty()) {
        md << " - |";
        code << "{}, ";
        continue;
      }
      std::ranges::sort(values);
      const double nine_in_ten = values[static_cast<size_t>(std::ceil(0.9 * static_cast<double>(values.size()))) - 1];
      const double median = values[values.size() / 2];
      const int decimals = figure.ends_with("deg") || figure == "s11_dB" ? 1 : 2;
      md << ' ' << fixed(nine_in_ten, decimals) << " (" << fixed(median, decimals) << ", " << fixed(values.back(), decimals)
         << ") |";
      const double scale = std::pow(10.0, decimals);
      code << fixed(std::ceil(nine_in_ten * scale) / scale, decimals) << ", ";
    }
    md << '\n';
    code << "};\n";
  }
  std::cout << "typical_uncertainties:\n" << code.str();
  return md.str();
}

// --- The models against the references -------------------------------------

struct Score {
  ErrorSummary errors;
  int within = 0;  // frequencies where the model lies within the reference's band
  int count = 0;
};

// A model's lead over the classical one at a frequency, beyond the
// reference's uncertainty: +1 better, -1 worse, 0 within it.
int lead_beyond_error(double model_error, double classical_error, double uncertainty) {
  const double lead = std::abs(classical_error) - std::abs(model_error);
  if (lead > uncertainty) return 1;
  if (-lead > uncertainty) return -1;
  return 0;
}

std::optional<double> model_figure(GainModel model, size_t figure, float frequency, const Horn& horn) {
  const ModelResponse r = model == GainModel::classical ? classical_aperture_response(frequency, horn)
                                                        : model_response(model, frequency, horn);
  switch (figure) {
    case 0:
      return std::isfinite(r.directivity_dbi) ? std::optional(r.directivity_dbi) : std::nullopt;
    case 1:
      return r.e_3db_deg;
    case 2:
      return r.h_3db_deg;
    case 3:
      return r.e_10db_deg;
    default:
      return r.h_10db_deg;
  }
}

std::string models_section(const std::vector<Study>& studies) {
  const std::vector<GainModel> models = {GainModel::classical, GainModel::spherical, GainModel::diffraction};
  // scores[tuned][figure][model]
  std::map<bool, std::map<size_t, std::map<GainModel, Score>>> scores;
  // leads[tuned][model]: better, within, worse than classical, directivity
  std::map<bool, std::map<GainModel, std::array<int, 3>>> leads;
  std::ostringstream designs;
  for (const Study& s : studies) {
    designs << "\n### " << design_name(s) << (s.tuned ? "" : ", no model choice made on it") << "\n\n"
            << "| GHz | figure | openEMS +- |";
    for (const GainModel m : models) designs << ' ' << gain_model_name(m) << " |";
    designs << "\n|---|---|---|";
    for (size_t m = 0; m < models.size(); ++m) designs << "---|";
    designs << '\n';
    for (const Json& f : s.document.at("frequencies")) {
      const float frequency = f.at("frequency_GHz").get<float>();
      const bool e10_counted = falls_to_ten_db_without_shoulder(f.at("e_cut"));
      for (size_t q = 0; q < std::size(kFigures); ++q) {
        const Json& reported = f.at(std::string(kFigures[q].key));
        const std::optional<double> reference = number(reported.at("openems"));
        const std::optional<double> uncertainty = number(reported.at("uncertainty"));
        if (!reference || !uncertainty) continue;
        const bool counted = q != kE10 || e10_counted;
        const int d = kFigures[q].decimals;
        designs << "| " << fixed(frequency, 2) << " | " << kFigures[q].name << " | " << fixed(*reference, d) << " +- "
                << fixed(*uncertainty, d) << (counted ? "" : " *shoulder*") << " |";
        std::optional<double> classical_error;
        for (const GainModel m : models) {
          const std::optional<double> value = model_figure(m, q, frequency, s.horn);
          if (!value) {
            designs << " - |";
            continue;
          }
          const double error = *value - *reference;
          const bool within = std::abs(error) <= *uncertainty;
          designs << ' ' << signed_fixed(error, d) << (within ? "" : " *") << " |";
          if (!counted) continue;
          Score& score = scores[s.tuned][q][m];
          score.errors.add(error);
          score.within += within ? 1 : 0;
          ++score.count;
          if (m == GainModel::classical) classical_error = error;
          if (q == kDirectivity && m != GainModel::classical && classical_error) {
            ++leads[s.tuned][m][1 - lead_beyond_error(error, *classical_error, *uncertainty)];
          }
        }
        designs << '\n';
      }
    }
  }
  std::ostringstream md;
  md << kModelsHeading << "\n\n"
     << "Written by `bench/full_wave_references`. Each model's figure less the reference's, for the horn of each "
        "study above; `*` marks an error beyond the reference's uncertainty. The classical model's beamwidths are "
        "those of its cuts with the obliquity factor, as `simulate` compares them; the E-plane 10 dB width is not "
        "scored where the full-wave cut has a shoulder above -10 dB (the width jumps there). The two groups: the "
        "designs no model choice was made on, and those the diffraction model's choices were set against.\n";
  for (const bool tuned : {false, true}) {
    if (scores[tuned].empty()) continue;
    md << "\n### " << (tuned ? "Designs the model choices were made on" : "Designs no model choice was made on")
       << "\n\n| figure | model | largest / RMS error | within the reference's band |\n|---|---|---|---|\n";
    for (size_t q = 0; q < std::size(kFigures); ++q) {
      for (const GainModel m : models) {
        const Score& score = scores[tuned][q][m];
        if (score.count == 0) continue;
        md << "| " << kFigures[q].name << " | " << gain_model_name(m) << " | "
           << score.errors.text(q == kDirectivity ? 3 : 1) << " | " << score.within << " of " << score.count << " |\n";
      }
    }
    md << "\nDirectivity against the classical model's, by more than the reference's uncertainty:\n\n"
       << "| model | closer | within the uncertainty of it | farther |\n|---|---|---|---|\n";
    for (const GainModel m : models) {
      if (m == GainModel::classical) continue;
      const std::array<int, 3>& lead = leads[tuned][m];
      md << "| " << gain_model_name(m) << " | " << lead[0] << " | " << lead[1] << " | " << lead[2] << " |\n";
    }
  }
  md << designs.str();
  return md.str();
}

int run(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: full_wave_references ACCURACY.md STUDY.json...\n";
    return 2;
  }
  std::vector<Study> studies;
  for (int i = 2; i < argc; ++i) studies.push_back(study_of(argv[i]));
  const std::string markdown = argv[1];
  if (!write_section(markdown, kReferencesHeading, references_section(studies)) ||
      !write_section(markdown, kLevelsHeading, levels_section(studies)) ||
      !write_section(markdown, kModelsHeading, models_section(studies))) {
    std::cerr << "full_wave_references: cannot write " << markdown << '\n';
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace kalven

int main(int argc, char** argv) {
  try {
    return kalven::run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "full_wave_references: " << error.what() << '\n';
    return 1;
  }
}
