// Sizing to a gain model: the model's gain of the sized horn meets the goal,
// and the horn keeps the classical rule's shape.
#include "synthesis/model_sizing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kalven {
namespace {

struct SizingCase {
  double goal_db;
  float frequency_ghz;
  GainModel model;
};

// WR-90 guide, 0.9 x 0.4 in, SE 0.26, SH 0.4: the README's design and two more.
constexpr SizingCase kCases[] = {
    {20.0, 12.0f, GainModel::diffraction},
    {20.0, 12.0f, GainModel::spherical},
    {15.0, 10.0f, GainModel::diffraction},
    {24.0, 11.0f, GainModel::diffraction},
};

TEST(ModelSizing, TheModelsGainMeetsTheGoalWithTheClassicalShape) {
  for (const SizingCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.goal_db << " dB " << gain_model_name(c.model));
    const DesignGoal goal{static_cast<float>(std::pow(10.0, c.goal_db / 10.0)), 0.9f, 0.4f, c.frequency_ghz, 0.26f,
                          0.4f};
    const ModelSizing sizing = design_horn_for_model(goal, LengthFixer::e_plane, c.model);
    EXPECT_TRUE(sizing.reached);
    EXPECT_LE(sizing.passes, 5);
    const double gain = model_response(c.model, c.frequency_ghz, sizing.design.horn).directivity_dbi;
    EXPECT_NEAR(gain, c.goal_db, kModelGoalToleranceDb);
    EXPECT_EQ(gain, sizing.model_gain_dbi);
    // Where the model falls short of the classical gain the horn grows, where
    // it exceeds it the horn shrinks, with the height-to-width ratio that
    // equalises the beamwidths unchanged.
    const bool short_of_classical =
        model_response(c.model, c.frequency_ghz, sizing.classical_design.horn).directivity_dbi < c.goal_db;
    EXPECT_EQ(sizing.design.horn.width > sizing.classical_design.horn.width, short_of_classical);
    EXPECT_EQ(sizing.design.axial_length > sizing.classical_design.axial_length, short_of_classical);
    EXPECT_NEAR(sizing.design.horn.height / sizing.design.horn.width,
                sizing.classical_design.horn.height / sizing.classical_design.horn.width, 1e-5);
  }
}

TEST(ModelSizing, TheGoalIsReachedThoughTheModelRipplesWithTheHornsLength) {
  // The diffraction model's gain swings by tenths of a dB as the horn's
  // length changes by a quarter wavelength, steeply enough to carry a plain
  // correction step past the goal and back; every goal must still be met.
  for (float frequency_ghz : {8.2f, 10.0f, 12.4f}) {
    for (double goal_db = 14.0; goal_db <= 26.0; goal_db += 0.25) {
      SCOPED_TRACE(testing::Message() << goal_db << " dB at " << frequency_ghz << " GHz");
      const DesignGoal goal{static_cast<float>(std::pow(10.0, goal_db / 10.0)), 0.9f, 0.4f, frequency_ghz, 0.26f, 0.4f};
      const ModelSizing sizing = design_horn_for_model(goal, LengthFixer::e_plane, GainModel::diffraction);
      EXPECT_TRUE(sizing.reached);
      EXPECT_NEAR(sizing.model_gain_dbi, goal_db, kModelGoalToleranceDb);
    }
  }
}

TEST(ModelSizing, TheClassicalModelNeedsNoCorrection) {
  const DesignGoal goal{100.0f, 0.9f, 0.4f, 12.0f, 0.26f, 0.4f};
  const ModelSizing sizing = design_horn_for_model(goal, LengthFixer::e_plane, GainModel::classical);
  EXPECT_EQ(sizing.passes, 1);
  EXPECT_EQ(sizing.design.horn.width, design_horn(goal, LengthFixer::e_plane).horn.width);
}

}  // namespace
}  // namespace kalven
