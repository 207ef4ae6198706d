// Sizing to a gain model. The classical sizing keeps its near-equal-beamwidth
// rule and its phase-error targets; only the gain goal it is handed moves.
// The model gain of the sized horn grows with the working goal almost dB for
// dB, so the correction goal_dB += goal - model is a contraction that gains
// about two decimal places a pass: tenths of a dB of model error are within
// 0.005 dB after two or three passes.
#include "synthesis/model_sizing.h"

#include <cmath>

#include "core/checked_math.h"

namespace kalven {
namespace {

constexpr int32_t kMostPasses = 20;

double ratio_to_db(double ratio) { return 10.0 * std::log10(ratio); }
float db_to_ratio(double db) { return static_cast<float>(std::pow(10.0, db / 10.0)); }

}  // namespace

ModelSizing design_horn_for_model(const DesignGoal& goal, LengthFixer fixer, GainModel model,
                                  const ModelSettings& settings) {
  const double goal_db = ratio_to_db(goal.gain_ratio);
  const HornDesign classical_design = design_horn(goal, fixer);
  ModelSizing sizing{classical_design, classical_design, goal.gain_ratio, 0.0, 1, false};
  DesignGoal working = goal;
  for (;;) {
    sizing.model_gain_dbi = throwing_math_errors("design_horn_for_model", [&] {
      return model_response(model, goal.frequency_ghz, sizing.design.horn, settings).directivity_dbi;
    });
    const double shortfall_db = goal_db - sizing.model_gain_dbi;
    sizing.reached = std::fabs(shortfall_db) <= kModelGoalToleranceDb;
    if (sizing.reached || sizing.passes == kMostPasses) return sizing;
    working.gain_ratio = db_to_ratio(ratio_to_db(working.gain_ratio) + shortfall_db);
    sizing.design = design_horn(working, fixer);
    sizing.classical_goal_ratio = working.gain_ratio;
    ++sizing.passes;
  }
}

}  // namespace kalven
