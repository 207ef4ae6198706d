// What simulate puts out: each frequency's full-wave figures beside the
// chosen gain models' and their differences, as text, JSON and CSV.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/horn.h"
#include "kit/document.h"
#include "kit/model_options.h"
#include "kit/warnings.h"
#include "simulation/horn_simulation.h"

namespace kalven::kit {

// One figure beside a model's: openEMS, model, difference (openEMS - model).
struct Compared {
  std::optional<double> full_wave;
  std::optional<double> model;
  std::optional<double> difference() const;
};

// One model's figures beside the full-wave ones at a frequency.
struct ComparedSet {
  GainModel model;
  Compared directivity;
  Compared e_3db, e_10db, h_3db, h_10db;
};

struct ComparedRow {
  const simulation::FullWaveFrequency* full_wave;
  std::vector<ComparedSet> sets;  // one per chosen model, the classical one first; never none
};

// A run and the chosen models' figures at its frequencies. `named` is false
// for the classical model alone, the default, whose layout names it "model".
struct SimulationReport {
  const simulation::SimulationResult* result;
  std::vector<ComparedRow> rows;
  std::vector<GainModel> models;  // of each row's sets, in their order
  bool named;
  std::vector<Finding> findings;
};

// The report of a run of `horn`. The classical set is the aperture model's
// figures with the cuts' obliquity factor (aperture_model_figures); the other
// models' are model_response's. A model that meets a math error at a
// frequency is left without figures there, with a warning added to
// `findings`.
SimulationReport simulation_report(const simulation::SimulationResult& result, const Horn& horn,
                                   const ModelChoice& models, std::vector<Finding> findings);

std::string simulation_text(const SimulationReport& report);
// `inputs`: what the command was given, the band included.
std::string simulation_json(const SimulationReport& report, const Json& inputs, const LengthUnit& unit);
// The figures, or with `cuts` the E- and H-plane cuts; the findings go to stderr.
std::string simulation_csv(const SimulationReport& report, bool cuts);

// A number at `decimals` decimals, and a duration as "N s" or "M min N s",
// as the report and the progress line write them.
std::string fixed_text(double value, int decimals);
std::string duration_text(double seconds);

}  // namespace kalven::kit
