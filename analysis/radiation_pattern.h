// Far-field E- and H-plane cuts of a pyramidal horn fed in the TE-10 mode.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/horn.h"

namespace kalven {

enum class PatternPlane {
  e,  // the plane of the height B, through the axis
  h,  // the plane of the width A, through the axis
};

struct PatternOptions {
  bool obliquity = false;  // multiply the aperture field's pattern by (1 + cos theta) / 2
};

// Angles of a cut, degrees from boresight: from, from + step, ... up to `to`.
struct AngleRange {
  float from_deg = -90.0f;
  float to_deg = 90.0f;
  float step_deg = 0.5f;
};

// No cut is longer than this; a longer range gives an empty cut.
inline constexpr int32_t kMaximumCutPoints = 1000001;

struct PatternPoint {
  float angle_deg;    // from boresight, degrees
  float relative_db;  // level relative to boresight, dB; never below kPatternFloorDb
  float gain_dbi;     // relative_db plus the horn's on-axis gain, dBi
};

// Levels are shown no lower than this, dB relative to boresight: an exact
// null (the obliquity factor at 180 degrees) has no logarithm.
inline constexpr float kPatternFloorDb = -200.0f;

// Number of angles of a range: none for an empty range, a step that is not
// positive or more than kMaximumCutPoints angles.
int32_t cut_point_count(AngleRange range);

// Angle of point `point` of a range, counted from 0, degrees.
float cut_angle_deg(AngleRange range, int32_t point);

// The cut of one principal plane at a frequency in GHz over a range of angles.
// An empty range, a step that is not positive, or more than kMaximumCutPoints
// angles give no points. The aperture model holds in the forward half-space,
// |angle| <= 90 degrees.
std::vector<PatternPoint> pattern_cut(float frequency_ghz, const Horn& horn, PatternPlane plane,
                                      AngleRange range = {}, PatternOptions options = {});

// Full beamwidths of a plane's cut, degrees: from the first crossing of the
// level on the negative side of boresight to the first on the positive side,
// found on the pattern itself, whatever angles a cut was drawn at. Nothing
// where the level is not reached within 90 degrees of boresight.
struct PatternBeamwidths {
  std::optional<float> at_3db_deg;   // half-power level, -3.0103 dB
  std::optional<float> at_10db_deg;  // -10 dB level
};

PatternBeamwidths pattern_beamwidths(float frequency_ghz, const Horn& horn, PatternPlane plane,
                                     PatternOptions options = {});

}  // namespace kalven
