// Sizing to a gain model. The classical sizing keeps its near-equal-beamwidth
// rule and its phase-error targets; only the gain goal it is handed moves.
// The model gain of the sized horn follows the working goal about dB for dB
// on its trend, so a step goal_dB += goal - model lands near the goal. The
// diffraction model also ripples about its trend as the horn's length
// changes (its returning modes' round trip), steeply enough that the steps
// can overshoot and circle: the first step that carries the shortfall's sign
// over brackets a solution, the one nearest the classical design, and the
// Illinois form of regula falsi narrows the bracket to the tolerance (M.
// Dowell and P. Jarratt, "A modified regula falsi method for computing the
// root of an equation", BIT 11, 1971, pp. 168-174).
#include "synthesis/model_sizing.h"

#include <cmath>

#include "core/checked_math.h"

namespace kalven {
namespace {

constexpr int32_t kMostPasses = 40;

double ratio_to_db(double ratio) { return 10.0 * std::log10(ratio); }
float db_to_ratio(double db) { return static_cast<float>(std::pow(10.0, db / 10.0)); }

// One sizing: the working goal handed to the classical sizing, the horn, and
// how far the model's gain of it falls short of the goal.
struct Trial {
  double working_db;
  float working_ratio;
  HornDesign design;
  double model_gain_dbi;
  double shortfall_db;
};

bool reached(const Trial& trial) { return std::fabs(trial.shortfall_db) <= kModelGoalToleranceDb; }
bool short_of_goal(const Trial& trial) { return trial.shortfall_db > 0.0; }

}  // namespace

ModelSizing design_horn_for_model(const DesignGoal& goal, LengthFixer fixer, GainModel model,
                                  const ModelSettings& settings) {
  const double goal_db = ratio_to_db(goal.gain_ratio);
  const HornDesign classical_design = design_horn(goal, fixer);
  int32_t passes = 0;
  const auto judge = [&](float working_ratio, const HornDesign& design) {
    const double gain = throwing_math_errors("design_horn_for_model", [&] {
      return model_response(model, goal.frequency_ghz, design.horn, settings).directivity_dbi;
    });
    ++passes;
    return Trial{ratio_to_db(working_ratio), working_ratio, design, gain, goal_db - gain};
  };
  const auto size_for = [&](double working_db) {
    DesignGoal working = goal;
    working.gain_ratio = db_to_ratio(working_db);
    return judge(working.gain_ratio, design_horn(working, fixer));
  };
  const auto result = [&](const Trial& trial) {
    return ModelSizing{trial.design, classical_design, trial.working_ratio, trial.model_gain_dbi, passes,
                       reached(trial)};
  };

  // Step until the goal is met or the shortfall changes sign.
  Trial previous = judge(goal.gain_ratio, classical_design);
  if (reached(previous)) return result(previous);
  Trial latest = previous;
  do {
    if (passes == kMostPasses) return result(latest);
    previous = latest;
    latest = size_for(previous.working_db + previous.shortfall_db);
    if (reached(latest)) return result(latest);
  } while (short_of_goal(latest) == short_of_goal(previous));

  // Regula falsi between the bracket's ends, halving the weight of an end
  // that has stayed put twice running (the Illinois form).
  Trial short_end = short_of_goal(latest) ? latest : previous;
  Trial over_end = short_of_goal(latest) ? previous : latest;
  double short_weight = 1.0;
  double over_weight = 1.0;
  bool short_end_moved_last = false;
  bool over_end_moved_last = false;
  for (;;) {
    if (passes == kMostPasses) {
      return result(std::fabs(short_end.shortfall_db) < std::fabs(over_end.shortfall_db) ? short_end : over_end);
    }
    const double short_value = short_weight * short_end.shortfall_db;
    const double over_value = over_weight * over_end.shortfall_db;
    const Trial next = size_for((over_end.working_db * short_value - short_end.working_db * over_value) /
                                (short_value - over_value));
    if (reached(next)) return result(next);
    if (short_of_goal(next)) {
      short_end = next;
      short_weight = 1.0;
      if (short_end_moved_last) over_weight /= 2.0;
    } else {
      over_end = next;
      over_weight = 1.0;
      if (over_end_moved_last) short_weight /= 2.0;
    }
    short_end_moved_last = short_of_goal(next);
    over_end_moved_last = !short_of_goal(next);
  }
}

}  // namespace kalven
