// Sizing a horn so that a chosen gain model, not the classical formula,
// reaches the gain goal.
#pragma once

#include <cstdint>

#include "analysis/gain_models.h"
#include "synthesis/sizing.h"

namespace kalven {

// Model gain within this of the goal, dB, ends the iteration.
inline constexpr double kModelGoalToleranceDb = 0.005;

struct ModelSizing {
  HornDesign design;           // the horn sized for the model
  HornDesign classical_design; // the horn the classical sizing gives for the goal itself
  float classical_goal_ratio;  // the goal handed to the classical sizing for `design`, power ratio
  double model_gain_dbi;       // the model's directivity of `design`
  int32_t passes;              // sizings run
  bool reached;                // the model's gain is within kModelGoalToleranceDb of the goal
};

// Sizes the horn by the classical near-equal-beamwidth rule (design_horn) for
// a working goal, stepped by goal - model gain until the shortfall changes
// sign and then narrowed by regula falsi, until the model's gain of the sized
// horn is within kModelGoalToleranceDb of the goal, in at most 40 passes.
// Math errors are thrown as by design_horn.
ModelSizing design_horn_for_model(const DesignGoal& goal, LengthFixer fixer, GainModel model,
                                  const ModelSettings& settings = {});

}  // namespace kalven
