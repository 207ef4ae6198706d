// What simulate puts out: each frequency's full-wave figures with their
// uncertainty and energy balance, beside the chosen gain models' figures and
// their differences, as text, JSON and CSV; and the JSON read back (for
// plot simulation), its keys kept in this one place.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/horn.h"
#include "kit/document.h"
#include "kit/model_options.h"
#include "kit/warnings.h"
#include "simulation/horn_simulation.h"
#include "simulation/mesh_study.h"

namespace kalven::kit {

// The layout of simulate's JSON document; raised when a field changes
// meaning or goes away. 2: every model's figures named after the model,
// uncertainties, the energy balance and each mesh level's figures.
inline constexpr int kSimulationSchemaVersion = 2;

// One full-wave figure at a frequency: its value, its uncertainty and each
// chosen model's value (in the report's model order).
struct ReportedFigure {
  std::optional<double> full_wave;
  std::optional<double> uncertainty;
  std::vector<std::optional<double>> models;
  // Full wave less model m; nothing where either is missing.
  std::optional<double> difference(size_t m) const;
};

struct ReportedFrequency {
  const simulation::FullWaveFrequency* full_wave;  // of the finest level run
  ReportedFigure s11, directivity, realized_gain, e_3db, e_10db, h_3db, h_10db;  // s11, realized gain: no models
};

// How the figures' uncertainties were found.
enum class UncertaintyBasis {
  study,    // the grid convergence index of this horn's three mesh levels
  typical,  // the level's typical uncertainty on the reference designs
};

// A run (one level, or a study's three, coarsest first) and the chosen
// models' figures at its frequencies.
struct SimulationReport {
  std::vector<const simulation::SimulationResult*> levels;
  UncertaintyBasis basis;
  std::vector<GainModel> models;  // the classical one first when chosen
  std::vector<ReportedFrequency> rows;
  std::vector<Finding> findings;
};

// The report of a run of `horn`. The classical figures are the aperture
// model's gain and the beamwidths of its cuts with the obliquity factor
// (classical_aperture_response); the other models' are model_response's. A
// model that meets a math error at a frequency is left without figures
// there, with a warning; an energy balance off by more than
// simulation::kBalanceTolerance is a warning, beyond the trust limit one
// that says the figures are not to be trusted.
SimulationReport simulation_report(std::vector<const simulation::SimulationResult*> levels, const Horn& horn,
                                   const ModelChoice& models, std::vector<Finding> findings);

std::string simulation_text(const SimulationReport& report);
// `inputs`: what the command was given, the band included.
std::string simulation_json(const SimulationReport& report, const Json& inputs, const LengthUnit& unit);
// The figures, or with `cuts` the E- and H-plane cuts; the findings go to stderr.
std::string simulation_csv(const SimulationReport& report, bool cuts);

// A simulate document read back: its inputs as given, and per frequency the
// full-wave directivity and its uncertainty, the figures plot simulation
// draws. Throws CommandError (kFileError) naming `source` for a document
// that is not simulate's JSON or of another schema version.
struct SimulationRecord {
  Json inputs;
  struct Frequency {
    double frequency_ghz;
    double directivity_dbi;
    std::optional<double> uncertainty_db;
  };
  std::vector<Frequency> frequencies;  // in the document's order
};

SimulationRecord read_simulation_json(const std::string& text, const std::string& source);

// A number at `decimals` decimals, and a duration as "N s" or "M min N s",
// as the report and the progress line write them.
std::string fixed_text(double value, int decimals);
std::string duration_text(double seconds);

}  // namespace kalven::kit
