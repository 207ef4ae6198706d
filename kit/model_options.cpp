/*
 * Offers the --model and --range options and turns their text into a checked list of gain models.
 * resolve_models takes the names one by one, keeps their order, and then requires --range and the
 * range model to appear together. The has() and others() queries let callers treat classical apart
 * from the models that add their own columns.
 */
#include "kit/model_options.h"

#include <algorithm>

#include "kit/errors.h"
#include "kit/quantity.h"

namespace kalven::kit {

std::string model_names() {
  std::string names;
  for (GainModel model : kGainModels) names += (names.empty() ? "" : ", ") + std::string(gain_model_name(model));
  return names;
}

void add_model_options(CLI::App& command, ModelOptionsText& options) {
  command.add_option("--model", options.models,
                     "Gain models side by side, NAME[,NAME...] of " + model_names() +
                         "; classical is kalven's")
      ->capture_default_str();
  command.add_option("--range", options.range,
                     "Distance of the range model's receiving antenna from the aperture (in --units without a unit)");
}

ModelChoice classical_only() { return {{GainModel::classical}, {}}; }

bool ModelChoice::has(GainModel model) const { return std::ranges::find(models, model) != models.end(); }

// The order given by the user is kept, since it sets the order of the column sets.
std::vector<GainModel> ModelChoice::others() const {
  std::vector<GainModel> others;
  std::ranges::copy_if(models, std::back_inserter(others), [](GainModel model) { return model != GainModel::classical; });
  return others;
}

ModelChoice resolve_models(const ModelOptionsText& options, const LengthUnit& default_unit) {
  ModelChoice choice;
  std::string_view rest = options.models;
  while (true) {
    const size_t comma = rest.find(',');
    // With "classical,range" the comma is at 9, giving "classical" and then "range". For the last
    // name find returns npos and substr takes all that is left. An empty name, as after a trailing
    // comma, is looked up like the others.
    const std::string_view name = rest.substr(0, comma);
    const std::optional<GainModel> model = gain_model_named(name);
    if (!model)
      throw CommandError(kUsageError, "--model: no model named '" + std::string(name) + "'; the models are " +
                                          model_names());
    if (choice.has(*model)) throw CommandError(kUsageError, "--model: " + std::string(name) + " is named twice");
    choice.models.push_back(*model);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // The two sides differ exactly when one is present without the other, so one test covers both
  // mistakes.
  if (choice.has(GainModel::range) != !options.range.empty())
    throw CommandError(kUsageError, "--range: the range model needs a distance, and only it takes one");
  if (!options.range.empty()) {
    // A bare number is read in the default unit, but the setting is stored in inches.
    choice.settings.range_inches = value_or_usage_error(parse_length_inches(options.range, default_unit), "--range");
  }
  return choice;
}

}  // namespace kalven::kit
