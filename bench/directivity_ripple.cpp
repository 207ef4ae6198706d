// The full-wave directivity between the reference frequencies: sweeps of
// `kalven-kit simulate --format json` in fine frequency steps, against the
// gain models each sweep names (its --model choice), computed afresh for the
// sweep's horn, so that the table follows the models as they stand. The
// horn is rebuilt from the sweep's inputs, and its classical gain must
// match the one the sweep recorded.
//
//   directivity_ripple file.md sweep.json ...
//
// replaces (or appends) the section "The full-wave directivity between the
// reference frequencies" of the markdown file. For each sweep it tabulates
// openEMS's boresight directivity, the same averaged over one period of its
// ripple about the first model, and each model with its error against both;
// then the largest and RMS errors of each model over every sweep.
//
// The ripple is the full-wave directivity less the first model's. Its period
// is twice the mean spacing of its successive extremes (a frequency where it
// stands above or below both neighbours); its size is half its peak-to-peak
// swing. The average over one period (trapezoidal rule over the points within
// half a period each side, where the sweep holds them all) removes a
// sinusoidal ripple of that period whole and leaves the trend it rides on.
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

#include "analysis/flare.h"
#include "analysis/gain_models.h"
#include "core/decibels.h"
#include "core/units.h"
#include "markdown_text.h"
#include "synthesis/sizing.h"

namespace kalven {
namespace {

using Json = nlohmann::json;

const std::string kHeading = "## The full-wave directivity between the reference frequencies";

// One sweep: its frequencies, openEMS's directivity and each model's.
struct Sweep {
  std::string name;  // the horn and the run, for the heading
  std::string file;
  std::vector<double> frequencies_ghz;
  std::vector<double> s11_db;
  std::vector<double> full_wave_dbi;
  std::vector<std::string> models;                      // in the file's order
  std::map<std::string, std::vector<double>> model_dbi;  // each model computed afresh for the horn
};

double number_or_nan(const Json& value) { return value.is_number() ? value.get<double>() : std::nan(""); }

std::string horn_name(const Json& inputs) {
  std::string name = inputs.at("guide").value("designation", "guide");
  if (inputs.contains("gain_goal_dB")) {
    return name + ", " + fixed(inputs.at("gain_goal_dB").get<double>(), 0) + " dB at " +
           fixed(inputs.at("frequency_GHz").get<double>(), 1) + " GHz";
  }
  const Json& aperture = inputs.at("aperture");
  name += ", aperture " + fixed(aperture.at("width_mm").get<double>(), 3) + " x " +
          fixed(aperture.at("height_mm").get<double>(), 3) + " mm";
  if (inputs.contains("length_mm")) name += ", length " + fixed(inputs.at("length_mm").get<double>(), 3) + " mm";
  return name;
}

constexpr double kRecordedGainTolerance = 1e-4;  // dB: the recorded classical gain is printed to float precision

// A length the sweep gives in mm, in inches as the kit read it.
float inches(const Json& millimetres) { return to_inches(millimetres.get<float>(), kMillimetres); }

// The horn of a sweep's inputs: a design (goal, guide, phase-error targets,
// fixed plane) or dimensions (aperture, guide, and the length or both slant
// radii).
Horn horn_of(const Json& inputs) {
  const Json& guide = inputs.at("guide");
  const float guide_width = inches(guide.at("width_mm"));
  const float guide_height = inches(guide.at("height_mm"));
  if (inputs.contains("gain_goal_dB")) {
    const DesignGoal goal{db_to_power_ratio(inputs.at("gain_goal_dB").get<float>()), guide_width, guide_height,
                          inputs.at("frequency_GHz").get<float>(), inputs.at("se").get<float>(),
                          inputs.at("sh").get<float>()};
    return design_horn(goal, inputs.at("fix") == "e" ? LengthFixer::e_plane : LengthFixer::h_plane).horn;
  }
  const Json& aperture = inputs.at("aperture");
  const float width = inches(aperture.at("width_mm"));
  const float height = inches(aperture.at("height_mm"));
  if (inputs.contains("length_mm")) {
    const float length = inches(inputs.at("length_mm"));
    return {width, height, fitted_slant_radius(length, height, guide_height),
            fitted_slant_radius(length, width, guide_width)};
  }
  return {width, height, inches(inputs.at("e_radius_mm")), inches(inputs.at("h_radius_mm"))};
}

Sweep read_sweep(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  const Json json = Json::parse(in);
  if (json.value("command", "") != "simulate" || json.at("length_unit") != "mm") {
    throw std::runtime_error(path + " is not a kalven-kit simulate document in mm");
  }
  Sweep sweep;
  sweep.file = path.substr(path.find_last_of('/') + 1);
  const Json& mesh = json.at("mesh");
  sweep.name = horn_name(json.at("inputs")) + ", " + mesh.at("level").get<std::string>() + " mesh (" +
               std::to_string(mesh.at("cells").get<long long>()) + " cells), solver " +
               fixed(json.at("solver_seconds").get<double>() / 60.0, 1) + " min";
  for (const Json& model : json.at("inputs").at("models")) {
    sweep.models.push_back(model.get<std::string>());
  }
  const Horn horn = horn_of(json.at("inputs"));
  for (const Json& f : json.at("frequencies")) {
    const float frequency_ghz = f.at("frequency_GHz").get<float>();
    sweep.frequencies_ghz.push_back(frequency_ghz);
    sweep.s11_db.push_back(number_or_nan(f.at("s11_dB").at("openems")));
    const Json& directivity = f.at("directivity_dBi");
    sweep.full_wave_dbi.push_back(directivity.at("openems").get<double>());
    for (const std::string& name : sweep.models) {
      const std::optional<GainModel> model = gain_model_named(name);
      if (!model) throw std::runtime_error(path + " names an unknown model, " + name);
      const double gain = model_response(*model, frequency_ghz, horn).directivity_dbi;
      if (*model == GainModel::classical &&
          std::fabs(gain - directivity.at(name).get<double>()) > kRecordedGainTolerance) {
        throw std::runtime_error(path + ": the horn rebuilt from its inputs is not the sweep's (classical gain " +
                                 fixed(gain, 6) + " dBi, recorded " + fixed(directivity.at(name).get<double>(), 6) +
                                 ")");
      }
      sweep.model_dbi[name].push_back(gain);
    }
  }
  if (sweep.frequencies_ghz.size() < 3) throw std::runtime_error(path + " holds fewer than three frequencies");
  return sweep;
}

// The ripple's period, GHz, from the mean spacing of its extremes; nothing
// when it has fewer than two.
std::optional<double> ripple_period_ghz(const std::vector<double>& f, const std::vector<double>& ripple) {
  std::vector<double> extremes;
  for (size_t i = 1; i + 1 < ripple.size(); ++i) {
    const bool above = ripple[i] > ripple[i - 1] && ripple[i] > ripple[i + 1];
    const bool below = ripple[i] < ripple[i - 1] && ripple[i] < ripple[i + 1];
    if (above || below) extremes.push_back(f[i]);
  }
  if (extremes.size() < 2) return std::nullopt;
  return 2.0 * (extremes.back() - extremes.front()) / static_cast<double>(extremes.size() - 1);
}

// The values' trapezoidal average over [f_i - period/2, f_i + period/2] at
// each point where the sweep covers that window (sample points only: the
// window's ends are taken at the nearest points within it).
std::vector<std::optional<double>> period_average(const std::vector<double>& f, const std::vector<double>& values,
                                                  double period_ghz) {
  std::vector<std::optional<double>> averages(f.size());
  const double half = period_ghz / 2.0;
  const double slack = 1e-6;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] - half < f.front() - slack || f[i] + half > f.back() + slack) continue;
    double area = 0.0;
    double width = 0.0;
    for (size_t j = 1; j < f.size(); ++j) {
      if (f[j - 1] < f[i] - half - slack || f[j] > f[i] + half + slack) continue;
      area += (values[j - 1] + values[j]) / 2.0 * (f[j] - f[j - 1]);
      width += f[j] - f[j - 1];
    }
    if (width > 0.0) averages[i] = area / width;
  }
  return averages;
}

// Each model's errors against openEMS point by point and against its
// one-period average.
struct ModelErrors {
  ErrorSummary pointwise;
  ErrorSummary averaged;
};

std::string sweep_section(const Sweep& sweep, std::map<std::string, ModelErrors>& totals) {
  const std::string& first = sweep.models.front();
  std::vector<double> ripple;
  for (size_t i = 0; i < sweep.frequencies_ghz.size(); ++i) {
    ripple.push_back(sweep.full_wave_dbi[i] - sweep.model_dbi.at(first)[i]);
  }
  const auto [low, high] = std::minmax_element(ripple.begin(), ripple.end());
  const std::optional<double> period = ripple_period_ghz(sweep.frequencies_ghz, ripple);
  std::vector<std::optional<double>> averaged(sweep.frequencies_ghz.size());
  if (period) averaged = period_average(sweep.frequencies_ghz, sweep.full_wave_dbi, *period);

  std::ostringstream md;
  md << "### " << sweep.name << "\n\n`" << sweep.file << "`. The ripple about the " << first
     << " model: " << fixed((*high - *low) / 2.0, 2) << " dB each way";
  if (period) md << ", period " << fixed(*period, 2) << " GHz";
  md << ".\n\n| GHz | \\|S11\\| dB | openEMS dBi | over one period |";
  for (const std::string& model : sweep.models) md << ' ' << model << " (against each) |";
  md << "\n|---|---:|---:|---:|";
  for (size_t m = 0; m < sweep.models.size(); ++m) md << "---:|";
  md << '\n';
  for (size_t i = 0; i < sweep.frequencies_ghz.size(); ++i) {
    md << "| " << fixed(sweep.frequencies_ghz[i], 3) << " | " << fixed(sweep.s11_db[i], 1) << " | "
       << fixed(sweep.full_wave_dbi[i], 2) << " | " << (averaged[i] ? fixed(*averaged[i], 2) : "") << " |";
    for (const std::string& model : sweep.models) {
      const double value = sweep.model_dbi.at(model)[i];
      if (std::isnan(value)) {
        md << " – |";
        continue;
      }
      const double pointwise = value - sweep.full_wave_dbi[i];
      md << ' ' << fixed(value, 2) << " (" << signed_fixed(pointwise, 2);
      totals[model].pointwise.add(pointwise);
      if (averaged[i]) {
        const double against_average = value - *averaged[i];
        md << ", " << signed_fixed(against_average, 2);
        totals[model].averaged.add(against_average);
      }
      md << ") |";
    }
    md << '\n';
  }
  return md.str() + '\n';
}

std::string section(const std::vector<Sweep>& sweeps) {
  std::map<std::string, ModelErrors> totals;
  std::string sweeps_md;
  for (const Sweep& sweep : sweeps) sweeps_md += sweep_section(sweep, totals);
  std::ostringstream md;
  md << kHeading << "\n\n"
     << "Written by `directivity_ripple` (bench/directivity_ripple.cpp) from sweeps of `kalven-kit simulate\n"
     << "--format json` in steps of an eighth of a GHz (a tenth for the 24 dB design; docs/simulation/,\n"
     << "`*-step-*.json`). The references above "
     << "sample each design every 1 GHz; between those frequencies the full-wave directivity ripples about the\n"
     << "models. The ripple is openEMS's directivity less the first model's; the average over one period of it\n"
     << "is the trend it rides on (the trapezoidal rule over half a period each side, where the sweep holds\n"
     << "it). Each model's entry gives its error against openEMS and against that average (model less\n"
     << "full-wave, dB); the models are computed afresh for each sweep's horn, not read from the sweep.\n\n"
     << "The period is light's frequency over twice the E-plane slant radius lE, a round trip from the\n"
     << "aperture's E-plane edges towards the apex and back: c / 2 lE is 0.38, 0.98, 2.04 and 3.36 GHz for the\n"
     << "24, 20, 17 and 15 dB designs (lE 397.5, 152.9, 73.4 and 44.6 mm), and their sweeps show 0.35, about\n"
     << "1.2, 2.0, and about 3.5 GHz (a band that holds barely one period); the swing is about 0.16 dB each way\n"
     << "on the 24 dB design (coarse mesh), 0.21 dB on the 20 dB one and 0.32 and 0.38 dB on the shorter two. It\n"
     << "is the horn's own: on the README's horn, walls 6 mm thick in place of the model's thinner ones kept the\n"
     << "ripple's period and phase (the level fell 0.05 to 0.18 dB: the outside of the horn matters that much),\n"
     << "and a shorter feed guide or more air around the aperture moved the directivity by under 0.01 dB.\n\n"
     << "The classical and spherical fronts have no ripple. The diffraction model holds it: the E-plane edges\n"
     << "send the flare's higher symmetric modes back in, each turns back where its rays graze a circle about\n"
     << "the apex (ahead of the throat, so the guide and the feed play no part) and comes out again, a round\n"
     << "trip of nearly 2 lE (analysis/diffraction_model.cpp). Its ripple has the full-wave one's period and\n"
     << "phase; its swing is about 0.3, 0.24 and 0.15 dB each way on the 15, 17 and 20 dB designs, four fifths,\n"
     << "three quarters and seven tenths of the full-wave swing, and 0.07 dB on the 24 dB design, under half of\n"
     << "what its coarse-mesh sweep shows.\n\n"
     << "Largest / RMS error, dB, over every sweep:\n\n| model | against openEMS | against its one-period average |\n"
     << "|---|---:|---:|\n";
  for (const auto& [model, errors] : totals) {
    md << "| " << model << " | " << errors.pointwise.text(3) << " | " << errors.averaged.text(3) << " |\n";
  }
  return md.str() + '\n' + sweeps_md;
}

}  // namespace
}  // namespace kalven

int main(int argc, char** argv) {
  using namespace kalven;
  if (argc < 3) {
    std::cerr << "usage: directivity_ripple file.md sweep.json ...\n";
    return 2;
  }
  std::vector<Sweep> sweeps;
  try {
    for (int i = 2; i < argc; ++i) sweeps.push_back(read_sweep(argv[i]));
  } catch (const std::exception& error) {
    std::cerr << "directivity_ripple: " << error.what() << "\n";
    return 1;
  }
  if (!write_section(argv[1], kHeading, section(sweeps))) {
    std::cerr << "directivity_ripple: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
