// Every gain model against full-wave results: boresight directivity and the
// 3 dB and 10 dB beamwidths of the E- and H-plane cuts.
//
//   model_accuracy file.md [docs/simulation | full-wave.json ...]
//
// replaces (or appends) the section "Gain models against full-wave results"
// of the markdown file. The references are the runs of
// `simulation_convergence run` (docs/simulation/*.json, a folder standing for
// every .json in it; files of another layout are passed over with a note):
// each names its design (guide, gain, frequency) and the horn's dimensions
// in mm, and gives per frequency the directivity, the beamwidths and the
// cuts. A run counts toward the maximum and RMS errors only when its file
// says that its convergence was shown ("converged": true); the others are
// tabulated apart. Also listed apart: the README horn's directivities of the
// finest mesh of the first study (below).
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <algorithm>
#include <tuple>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "markdown_text.h"
#include "analysis/flare.h"
#include "analysis/gain_models.h"

namespace kalven {
namespace {

using Json = nlohmann::json;

constexpr double kMillimetresPerInch = 25.4;
constexpr double kTenDb = -10.0;
const std::string kHeading = "## Gain models against full-wave results";

// The README's horn (WR-90, 20 dB at 12 GHz, SE 0.26, SH 0.4, E plane fixed),
// inches, and its boresight directivity from openEMS 0.0.35 on the quarter
// model with 0.125 mm cells across the E-plane walls and 1 mm elsewhere, the
// finest mesh run: the sequence of meshes at 12 GHz was still rising by
// 0.04 dB at the last refinement, and at 14 GHz it was not monotone.
constexpr Horn kReadmeHorn{4.595f, 3.127f, 6.019f, 6.709f};
const std::vector<std::pair<float, double>> kFineMeshDirectivity = {
    {10.0f, 19.02}, {12.0f, 19.99}, {13.0f, 20.27}, {14.0f, 20.44}};

enum Quantity { kDirectivity, kE3, kH3, kE10, kH10, kQuantities };
const char* const kQuantityNames[] = {"directivity, dB", "E 3 dB, deg", "H 3 dB, deg", "E 10 dB, deg", "H 10 dB, deg"};

// One full-wave frequency: the values it has (directivity always), whether
// its E-plane cut reaches -10 dB on the main lobe's falling slope, and
// whether its mesh was shown converged there (a frequency's own
// "converged" in the file, else the run's).
struct Reference {
  float frequency_ghz;
  std::optional<double> values[kQuantities];
  bool e10_on_slope = true;
  bool converged = false;
};

// The design a run is of, as its file names it.
struct Design {
  std::string guide;
  double gain_db;
  double frequency_ghz;
  auto operator<=>(const Design&) const = default;
};

// One full-wave run of a design at one mesh.
struct Run {
  Design design;
  std::string source;       // file and mesh, for the tables
  bool converged = false;   // its file says its convergence was shown at every frequency
  std::string convergence;  // how, when the file says
  Horn horn;
  std::vector<Reference> frequencies;
};

std::optional<double> quantity(const ModelResponse& r, int q) {
  switch (q) {
    case kDirectivity:
      return r.directivity_dbi;
    case kE3:
      return r.e_3db_deg;
    case kH3:
      return r.h_3db_deg;
    case kE10:
      return r.e_10db_deg;
    default:
      return r.h_10db_deg;
  }
}

// True when the cut ([angle, dB] pairs from 0 degrees) falls without a rise
// from boresight to its first level at or below -10 dB.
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

std::optional<double> optional_number(const Json& value) {
  if (value.is_null()) return std::nullopt;
  return value.get<double>();
}

// The run of a file; nothing for a file of another layout.
std::optional<Run> run_of(const std::filesystem::path& path) {
  std::ifstream in(path);
  const Json run = Json::parse(in);
  if (!run.contains("design") || !run.contains("dimensions_mm")) return std::nullopt;
  const Json& mm = run.at("dimensions_mm");
  const auto inches = [&](const char* key) { return static_cast<float>(mm.at(key).get<double>() / kMillimetresPerInch); };
  const float length = inches("L");
  const Horn horn{inches("A"), inches("B"), fitted_slant_radius(length, inches("B"), inches("b")),
                  fitted_slant_radius(length, inches("A"), inches("a"))};
  const Json& design = run.at("design");
  Run result{{design.at("guide").get<std::string>(), design.at("gain_db").get<double>(),
              design.at("frequency_ghz").get<double>()},
             path.filename().string() + ": openEMS, " + run.at("mesh").at("level").get<std::string>() + " mesh (" +
                 std::to_string(run.at("mesh").at("cells").get<long>()) + " cells)",
             run.value("converged", false),
             run.value("convergence", std::string()),
             horn,
             {}};
  for (const Json& f : run.at("frequencies")) {
    Reference r{static_cast<float>(f.at("frequency_ghz").get<double>()), {}, true};
    r.values[kDirectivity] = f.at("directivity_dbi").get<double>();
    r.values[kE3] = optional_number(f.at("e_3db_deg"));
    r.values[kH3] = optional_number(f.at("h_3db_deg"));
    r.values[kE10] = optional_number(f.at("e_10db_deg"));
    r.values[kH10] = optional_number(f.at("h_10db_deg"));
    r.e10_on_slope = falls_to_ten_db_without_shoulder(f.at("e_cut"));
    r.converged = f.value("converged", result.converged);
    result.frequencies.push_back(r);
  }
  return result;
}

// The files an argument stands for: a folder's .json files in name order, or the file itself.
std::vector<std::filesystem::path> files_of(const std::filesystem::path& argument) {
  if (!std::filesystem::is_directory(argument)) return {argument};
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(argument))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  std::ranges::sort(files);
  return files;
}

// The errors of every model in every quantity, model minus full-wave.
struct ErrorTable {
  std::map<GainModel, ErrorSummary> errors[kQuantities];
  int frequencies = 0;
  int designs = 0;
  void add(int q, GainModel model, double error) { errors[q][model].add(error); }
  bool empty() const { return frequencies == 0; }
};

// "N frequencies of M designs".
std::string extent(const ErrorTable& table) {
  return std::to_string(table.frequencies) + (table.frequencies == 1 ? " frequency" : " frequencies") + " of " +
         std::to_string(table.designs) + (table.designs == 1 ? " design" : " designs");
}

std::string design_name(const Design& d) {
  return d.guide + ", " + fixed(d.gain_db, 0) + " dB at " + fixed(d.frequency_ghz, 1) + " GHz";
}

std::string model_header() {
  std::string header = "| quantity |";
  for (GainModel m : kGainModels) header += " " + std::string(gain_model_name(m)) + " |";
  header += "\n|---|";
  for (size_t m = 0; m < kGainModels.size(); ++m) header += "---:|";
  return header + "\n";
}

// Largest error / RMS error per quantity and model.
std::string error_table(const ErrorTable& table) {
  std::string md = model_header();
  for (int q = 0; q < kQuantities; ++q) {
    if (table.errors[q].empty()) continue;
    md += std::string("| ") + kQuantityNames[q] + " |";
    for (GainModel m : kGainModels) {
      const auto errors = table.errors[q].find(m);
      md += " " + (errors == table.errors[q].end() ? ErrorSummary{} : errors->second).text(q == kDirectivity ? 3 : 2) + " |";
    }
    md += "\n";
  }
  return md;
}

// A run's rows, each model's value and error beside the full-wave one; the
// errors are added to each table of `converged_totals` or of
// `unconverged_totals`, as the frequency's mesh was shown converged or not.
std::string run_rows(const Run& run, const std::vector<ErrorTable*>& converged_totals,
                     const std::vector<ErrorTable*>& unconverged_totals) {
  std::ostringstream md;
  md << "| GHz | quantity | full-wave |";
  for (GainModel m : kGainModels) md << " " << gain_model_name(m) << " |";
  md << "\n|---|---|---:|";
  for (size_t m = 0; m < kGainModels.size(); ++m) md << "---:|";
  md << "\n";
  for (const Reference& r : run.frequencies) {
    const std::vector<ErrorTable*>& totals = r.converged ? converged_totals : unconverged_totals;
    for (ErrorTable* total : totals) ++total->frequencies;
    std::vector<ModelResponse> responses;
    for (GainModel m : kGainModels) responses.push_back(model_response(m, r.frequency_ghz, run.horn));
    for (int q = 0; q < kQuantities; ++q) {
      if (!r.values[q]) continue;
      const bool counted = q != kE10 || r.e10_on_slope;
      md << "| " << fixed(r.frequency_ghz, 1) << (r.converged ? "" : " (unconverged)") << " | " << kQuantityNames[q] << " | " << fixed(*r.values[q], 2)
         << (counted ? "" : " *shoulder*") << " |";
      for (size_t m = 0; m < kGainModels.size(); ++m) {
        const std::optional<double> value = quantity(responses[m], q);
        if (!value) {
          md << " not reached |";
          continue;
        }
        const double error = *value - *r.values[q];
        md << " " << fixed(*value, 2) << " (" << signed_fixed(error, 2) << ") |";
        if (counted)
          for (ErrorTable* total : totals) total->add(q, kGainModels[m], error);
      }
      md << "\n";
    }
  }
  return md.str();
}

std::string section(const std::vector<Run>& runs) {
  std::map<Design, std::vector<const Run*>> designs;
  for (const Run& run : runs) designs[run.design].push_back(&run);
  ErrorTable converged, unconverged;
  std::ostringstream designs_md;
  for (const auto& [design, design_runs] : designs) {
    ErrorTable design_converged, design_unconverged;
    std::ostringstream rows;
    for (const Run* run : design_runs) {
      const Horn& h = run->horn;
      const auto checked = std::ranges::count_if(run->frequencies, [](const Reference& r) { return r.converged; });
      rows << "#### " << run->source
           << (checked == 0                                                   ? ", not convergence-checked"
               : checked == static_cast<long>(run->frequencies.size()) ? ", convergence-checked"
                                                                           : ", convergence-checked at " +
                                                                                 std::to_string(checked) + " of " +
                                                                                 std::to_string(run->frequencies.size()) +
                                                                                 " frequencies")
           << "\n\n"
           << (run->convergence.empty() ? "" : run->convergence + "\n\n") << "A = " << fixed(h.width, 3)
           << " in, B = " << fixed(h.height, 3) << " in, lE = " << fixed(h.e_radius, 3)
           << " in, lH = " << fixed(h.h_radius, 3) << " in.\n\n"
           << run_rows(*run, {&converged, &design_converged}, {&unconverged, &design_unconverged})
           << "\n";
    }
    if (!design_converged.empty()) ++converged.designs;
    if (!design_unconverged.empty()) ++unconverged.designs;
    designs_md << "### " << design_name(design) << "\n\n";
    for (const auto& [table, label] :
         {std::pair{&design_converged, "convergence-checked"}, std::pair{&design_unconverged, "unconverged"}}) {
      if (table->empty()) continue;
      designs_md << "Largest error / RMS error against its " << label << " references (" << table->frequencies
                 << (table->frequencies == 1 ? " frequency" : " frequencies") << "):\n\n"
                 << error_table(*table) << "\n";
    }
    designs_md << rows.str();
  }
  std::ostringstream md;
  md << kHeading << "\n\n"
     << "Written by `model_accuracy` (bench/model_accuracy.cpp) after `pattern_accuracy` and "
        "`simulation_convergence report`, from the finest run of each design in docs/simulation (its README gives "
        "the command), each naming its design and the horn's dimensions.\n\n"
     << "Each model (`kalven-kit --model`, analysis/gain_models.h) against full-wave openEMS results for the same horn. "
        "Errors are model minus full-wave; a table cell reads largest error (signed) / RMS error. The classical "
        "beamwidths are the sweep's (interpolated from the design "
        "tables); the other models' come from their own cuts with the element factor (1 + cos theta) / 2, the "
        "diffraction model's E plane from its rays. The range model is taken at an infinite range, where it "
        "is the classical aperture integrated in double precision with the cuts' beamwidths.\n\n"
     << "**E-plane 10 dB beamwidth and the shoulder.** Near an E-plane phase error of 0.2 to 0.24 wavelength the "
        "E-plane cut has a shoulder near -10 dB, and the 10 dB width jumps by tens of degrees as the shoulder "
        "passes the level. The 10 dB widths are compared only where the full-wave cut falls to -10 dB without a "
        "rise on the way (on the main lobe's slope); where it does not, the row shows the full-wave width marked "
        "*shoulder* and the error is left out of the maximum and RMS.\n\n"
     << "**Convergence of the references.** Only runs whose file says that their mesh was shown converged "
        "(`\"converged\": true`, docs/simulation/README.md) count toward the maximum and RMS errors over all "
        "designs; the others are tabulated as unconverged, apart. `simulation_convergence report` marks each "
        "frequency of a design's finest run converged where the next coarser mesh lies within 0.1 dB of it and it "
        "within 0.05 dB of the Richardson limit of the three finest, or half their range is within 0.05 dB where they "
        "oscillate or lie within 0.01 dB (\"The model against openEMS\"). Before the "
        "mesh followed the sloped walls, on the README's horn the directivity at 12 GHz "
        "rose with every mesh refinement of the first study (18.92 dBi at 1.5 mm to 19.99 dBi at 1.0 / 0.125 mm, "
        "the last step +0.04 dB), and at 14 GHz the meshes spread from 16.49 to 20.44 dBi without order.\n\n"
     << "### Every design, convergence-checked references\n\n";
  if (converged.empty()) {
    md << "None yet: no run in docs/simulation is marked convergence-checked.\n\n";
  } else {
    md << "Over " << extent(converged) << ".\n\n"
       << error_table(converged) << "\n";
  }
  if (!unconverged.empty()) {
    md << "### Every design, unconverged references\n\n"
       << "Not counted above: over " << extent(unconverged)
       << ", runs whose convergence was not shown, a measure of the references' own spread as much "
          "as of the models.\n\n"
       << error_table(unconverged) << "\n";
  }
  md << designs_md.str();
  md << "### The 0.1 dB goal for the diffraction model\n\n"
     << "Not reached over every design (the tables above give what was). On the README's horn the diffraction "
        "model stands within 0.07 dB of openEMS at every frequency of its band run (the README's table), and the "
        "horn `design --model diffraction` sizes for 20 dB lands within 0.1 dB of the goal full-wave (the README). "
        "Two changes brought the model there, from errors of up to -0.65 dB (RMS 0.31) over the same 15, 17 and "
        "20 dB references: the modes its E-plane edges send back into the flare, which give it the full-wave "
        "ripple of period c / 2 lE in phase (\"The full-wave directivity between the reference frequencies\", "
        "below), and the quadratic H-plane front in place of the exact sphere, which had put the 15 and 17 dB "
        "designs 0.43 and 0.32 dB low on average over their fine-step sweeps (now 0.05 dB high and 0.03 dB low). What "
        "stands in the way of 0.1 dB:\n\n"
     << "- the ripple's size: the model's swing is four fifths of the full-wave one on the 15 dB design, three "
        "quarters and seven tenths of it on the 17 and 20 dB designs and under half of what the 24 dB design's "
        "coarse sweep shows;\n"
     << "- the 24 dB design, where every model stands above openEMS at the fine mesh (the diffraction model by "
        "0.08 to 0.21 dB, the classical one by 0.10 to 0.25 dB), though the models agree with each other within "
        "0.1 dB: what they share (the separable aperture field of a thin-walled flare) and not a model's front;\n"
     << "- what the models leave out, which weighs most on short, wide horns (the 15 dB design's flare "
        "half-angles are 31 and 36 degrees): the higher modes the flare's start launches from the guide, the "
        "H-plane edges, and the pyramid's two apexes, which the separable field treats plane by plane;\n"
     << "- the references: the band runs still drift at some frequencies of each design (the tables above), so that 3 "
        "or 4 of 5 frequencies of each design count.\n\n";
  return md.str();
}

// The README horn's finest mesh of the first study, from its figures above.
Run readme_fine_mesh_run() {
  Run run;
  run.design = {"WR-90", 20.0, 12.0};
  run.source = "openEMS, finest mesh of the first study (1 mm, 0.125 mm across the E-plane walls), README horn";
  run.converged = false;
  run.horn = kReadmeHorn;
  for (const auto& [frequency, directivity] : kFineMeshDirectivity) {
    Reference r{frequency, {}, true};
    r.values[kDirectivity] = directivity;
    run.frequencies.push_back(r);
  }
  return run;
}

}  // namespace
}  // namespace kalven

int main(int argc, char** argv) {
  using namespace kalven;
  if (argc < 2) {
    std::cerr << "usage: model_accuracy file.md [folder | full-wave.json ...]\n";
    return 2;
  }
  std::vector<Run> runs;
  runs.push_back(readme_fine_mesh_run());
  try {
    for (int i = 2; i < argc; ++i) {
      for (const std::filesystem::path& path : files_of(argv[i])) {
        if (std::optional<Run> run = run_of(path)) {
          runs.push_back(std::move(*run));
        } else {
          std::cerr << "model_accuracy: " << path.string() << " is not a run of simulation_convergence: passed over\n";
        }
      }
    }
  } catch (const std::exception& error) {
    std::cerr << "model_accuracy: " << error.what() << "\n";
    return 1;
  }
  if (!write_section(argv[1], kHeading, section(runs))) {
    std::cerr << "model_accuracy: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
