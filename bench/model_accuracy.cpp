// Every gain model against full-wave results: boresight directivity and the
// 3 dB and 10 dB beamwidths of the E- and H-plane cuts.
//
//   model_accuracy file.md [full-wave.json ...]
//
// replaces (or appends) the section "Gain models against full-wave results"
// of the markdown file. The references are the README horn's openEMS
// directivities of the finest mesh run so far (below), and any result files
// of `kalven-kit simulate` given (docs/simulation/*.json of the simulation
// work: mesh, the horn's dimensions in mm, and per frequency the directivity,
// the beamwidths and the cuts).
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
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

// One full-wave frequency: the values it has (directivity always), and
// whether its E-plane cut reaches -10 dB on the main lobe's falling slope.
struct Reference {
  std::string source;
  float frequency_ghz;
  Horn horn;
  std::optional<double> values[kQuantities];
  bool e10_on_slope = true;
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

std::vector<Reference> references_of(const std::string& path) {
  std::ifstream in(path);
  const Json run = Json::parse(in);
  const Json& mm = run.at("dimensions_mm");
  const auto inches = [&](const char* key) { return static_cast<float>(mm.at(key).get<double>() / kMillimetresPerInch); };
  const float length = inches("L");
  const Horn horn{inches("A"), inches("B"), fitted_slant_radius(length, inches("B"), inches("b")),
                  fitted_slant_radius(length, inches("A"), inches("a"))};
  const std::string source = "openEMS, " + run.at("mesh").at("level").get<std::string>() + " mesh (" +
                             std::to_string(run.at("mesh").at("cells").get<long>()) + " cells), " +
                             std::filesystem::path(path).filename().string();
  std::vector<Reference> references;
  for (const Json& f : run.at("frequencies")) {
    Reference r{source, static_cast<float>(f.at("frequency_ghz").get<double>()), horn, {}, true};
    r.values[kDirectivity] = f.at("directivity_dbi").get<double>();
    r.values[kE3] = f.at("e_3db_deg").get<double>();
    r.values[kH3] = f.at("h_3db_deg").get<double>();
    r.values[kE10] = f.at("e_10db_deg").get<double>();
    r.values[kH10] = f.at("h_10db_deg").get<double>();
    r.e10_on_slope = falls_to_ten_db_without_shoulder(f.at("e_cut"));
    references.push_back(r);
  }
  return references;
}

struct Errors {
  double largest = 0.0;  // signed, the largest in size
  double sum_squares = 0.0;
  int count = 0;
  void add(double error) {
    if (std::fabs(error) > std::fabs(largest)) largest = error;
    sum_squares += error * error;
    ++count;
  }
  std::string text(int decimals) const {
    if (count == 0) return "–";
    return fixed(largest, decimals) + " / " + fixed(std::sqrt(sum_squares / count), decimals);
  }
};

std::string section(const std::vector<std::vector<Reference>>& sets) {
  std::ostringstream md;
  md << kHeading << "\n\n"
     << "Written by `model_accuracy` (bench/model_accuracy.cpp): `build/release/bench/model_accuracy docs/accuracy.md "
        "[docs/simulation/*.json]`, after `pattern_accuracy`.\n\n"
     << "Each model (`kalven-kit --model`, analysis/gain_models.h) against full-wave openEMS results for the same horn. "
        "Errors are model minus full-wave. The classical beamwidths are the sweep's (interpolated from the design "
        "tables); the other models' come from their own cuts with the element factor (1 + cos theta) / 2, the "
        "diffraction model's E plane from its edge rays. The range model is taken at an infinite range, where it "
        "is the classical aperture integrated in double precision with the cuts' beamwidths.\n\n"
     << "**E-plane 10 dB beamwidth and the shoulder.** Near an E-plane phase error of 0.2 to 0.24 wavelength the "
        "E-plane cut has a shoulder near -10 dB, and the 10 dB width jumps by tens of degrees as the shoulder "
        "passes the level. The 10 dB widths are compared only where the full-wave cut falls to -10 dB without a "
        "rise on the way (on the main lobe's slope); where it does not, the row shows the full-wave width marked "
        "*shoulder* and the error is left out of the maximum and RMS.\n\n"
     << "**Convergence of the references.** No reference here has shown its own convergence: on the README's horn "
        "the directivity at 12 GHz rose with every mesh refinement (18.92 dBi at 1.5 mm to 19.99 dBi at 1.0 / "
        "0.125 mm, the last step +0.04 dB), and at 14 GHz the meshes spread from 16.49 to 20.44 dBi without "
        "order. The finest-mesh figures are the best reference there is; the coarse and normal meshes of the "
        "simulation work are listed for their beamwidths and as a measure of the references' own spread.\n\n";
  for (const std::vector<Reference>& set : sets) {
    if (set.empty()) continue;
    const Horn& h = set.front().horn;
    md << "### " << set.front().source << "\n\n"
       << "A = " << fixed(h.width, 3) << " in, B = " << fixed(h.height, 3) << " in, lE = " << fixed(h.e_radius, 3)
       << " in, lH = " << fixed(h.h_radius, 3) << " in.\n\n"
       << "| GHz | quantity | full-wave |";
    for (GainModel m : kGainModels) md << " " << gain_model_name(m) << " |";
    md << "\n|---|---|---:|";
    for (size_t m = 0; m < kGainModels.size(); ++m) md << "---:|";
    md << "\n";
    std::map<GainModel, Errors> errors[kQuantities];
    for (const Reference& r : set) {
      std::vector<ModelResponse> responses;
      for (GainModel m : kGainModels) responses.push_back(model_response(m, r.frequency_ghz, r.horn));
      for (int q = 0; q < kQuantities; ++q) {
        if (!r.values[q]) continue;
        const bool counted = q != kE10 || r.e10_on_slope;
        md << "| " << fixed(r.frequency_ghz, 1) << " | " << kQuantityNames[q] << " | "
           << fixed(*r.values[q], 2) << (counted ? "" : " *shoulder*") << " |";
        for (size_t m = 0; m < kGainModels.size(); ++m) {
          const std::optional<double> value = quantity(responses[m], q);
          if (!value) {
            md << " not reached |";
            continue;
          }
          const double error = *value - *r.values[q];
          md << " " << fixed(*value, 2) << " (" << (error >= 0 ? "+" : "") << fixed(error, 2) << ") |";
          if (counted) errors[q][kGainModels[m]].add(error);
        }
        md << "\n";
      }
    }
    md << "\nLargest error / RMS error:\n\n| quantity |";
    for (GainModel m : kGainModels) md << " " << gain_model_name(m) << " |";
    md << "\n|---|";
    for (size_t m = 0; m < kGainModels.size(); ++m) md << "---:|";
    md << "\n";
    for (int q = 0; q < kQuantities; ++q) {
      if (errors[q].empty()) continue;
      md << "| " << kQuantityNames[q] << " |";
      for (GainModel m : kGainModels) md << " " << errors[q][m].text(q == kDirectivity ? 3 : 2) << " |";
      md << "\n";
    }
    md << "\n";
  }
  md << "### The 0.1 dB goal for the diffraction model\n\n"
     << "Not reached. Against the finest mesh the diffraction model's directivity errors run from -0.14 dB at "
        "10 GHz to +0.13 dB at 14 GHz (the classical model's from -0.06 to +0.27 dB): it takes out half of the "
        "classical model's rise at the top of the band, and the edge rays change the E-plane factor by only "
        "hundredths of a dB on this horn, so most of that comes from the exact sectoral fronts. What stands in the "
        "way of 0.1 dB:\n\n"
     << "- the references themselves: at 12 GHz the normal mesh gives 19.74 dBi and the finest 19.99 dBi, at "
        "14 GHz 20.66 and 20.44 dBi, so their own spread is twice the goal and no mesh sequence has converged;\n"
     << "- what the model leaves out: the higher modes that the flare's start launches from the guide, rays "
        "that return from the throat, the H-plane edges, and the pyramid's two apexes, which the separable field "
        "treats plane by plane;\n"
     << "- the E-plane 10 dB widths of the models on the main lobe's slope fall within 2 degrees of the "
        "full-wave cuts for the spherical and diffraction models (the classical tables miss by 3.5 degrees at "
        "12 GHz), while the H-plane 10 dB widths of the spherical-front models are 2 to 4 degrees wider than "
        "full-wave: the exact front widens the H-plane beam, and the full-wave H-plane beam is narrower than "
        "even the quadratic front's.\n\n"
     << "A convergence-checked full-wave reference (`kalven-kit simulate` on a converged mesh) is needed before the model can be tuned "
        "to 0.1 dB; the tables above are regenerated by this program when it arrives.\n\n";
  return md.str();
}

// The file with the section replaced, or appended when it is not there yet.
std::string with_section(const std::string& file, const std::string& text) {
  const size_t start = file.find(kHeading);
  if (start == std::string::npos) return file + (file.empty() || file.ends_with("\n\n") ? "" : "\n") + text;
  const size_t next = file.find("\n## ", start + kHeading.size());
  return file.substr(0, start) + text + (next == std::string::npos ? "" : file.substr(next + 1));
}

}  // namespace
}  // namespace kalven

int main(int argc, char** argv) {
  using namespace kalven;
  if (argc < 2) {
    std::cerr << "usage: model_accuracy file.md [full-wave.json ...]\n";
    return 2;
  }
  std::vector<std::vector<Reference>> sets(1);
  for (const auto& [frequency, directivity] : kFineMeshDirectivity) {
    Reference r{"openEMS, finest mesh (1 mm, 0.125 mm across the E-plane walls), README horn", frequency,
                kReadmeHorn, {}, true};
    r.values[kDirectivity] = directivity;
    sets[0].push_back(r);
  }
  try {
    for (int i = 2; i < argc; ++i) sets.push_back(references_of(argv[i]));
  } catch (const std::exception& error) {
    std::cerr << "model_accuracy: " << error.what() << "\n";
    return 1;
  }
  std::string file;
  if (std::ifstream in(argv[1]); in) file.assign(std::istreambuf_iterator<char>(in), {});
  std::ofstream out(argv[1]);
  out << with_section(file, section(sets));
  if (!out.flush()) {
    std::cerr << "model_accuracy: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
