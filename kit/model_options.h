// --model NAME[,NAME...] and --range DISTANCE: the gain models a subcommand
// puts out side by side, and the distance of the range model.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "analysis/gain_models.h"
#include "core/units.h"

namespace kalven::kit {

struct ModelOptionsText {
  std::string models = "classical";
  std::string range;
};
void add_model_options(CLI::App& command, ModelOptionsText& options);

struct ModelChoice {
  std::vector<GainModel> models;  // in the order given, each once
  ModelSettings settings;         // the range in inches

  bool has(GainModel model) const;
  // The models other than classical, whose column sets follow the classical ones.
  std::vector<GainModel> others() const;
};

// kalven's model alone: the default.
ModelChoice classical_only();

// The models of the options: an unknown or repeated name, the range model
// without --range, or --range without the range model is a usage error.
ModelChoice resolve_models(const ModelOptionsText& options, const LengthUnit& default_unit);

// The names of every model, "classical, spherical, range, diffraction".
std::string model_names();

}  // namespace kalven::kit
