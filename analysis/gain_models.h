// The gain models side by side: classical (kalven's), spherical, range and
// diffraction, by name.
#pragma once

#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/horn.h"
#include "analysis/model_response.h"
#include "analysis/radiation_pattern.h"

namespace kalven {

enum class GainModel { classical, spherical, range, diffraction };

inline constexpr std::array<GainModel, 4> kGainModels = {GainModel::classical, GainModel::spherical, GainModel::range,
                                                         GainModel::diffraction};

// The model's name as the command line and the outputs spell it.
std::string_view gain_model_name(GainModel model);

// The model of a name; none for an unknown name.
std::optional<GainModel> gain_model_named(std::string_view name);

struct ModelSettings {
  double range_inches = std::numeric_limits<double>::infinity();  // the range model's distance
};

// Boresight directivity and beamwidths of a model at a frequency in GHz. The
// classical model gives kalven's numbers: the gain formula and the tabulated
// beamwidths, converted from single precision. A horn a model cannot take is
// a math error reported to the thread's handler (core/checked_math.h), as the
// classical routines report theirs: spherical needs each plane's apex behind
// the aperture (a slant radius under half the aperture is the square root of
// a negative number), diffraction the E plane's, strictly behind it (the apex
// on the aperture plane is the square root's zero). model_cut alike.
ModelResponse model_response(GainModel model, float frequency_ghz, const Horn& horn, const ModelSettings& settings = {});

// The classical model as a full-wave check takes it: the gain formula's
// boresight gain and the 3 and 10 dB beamwidths of its cuts with the
// obliquity factor, as a radiating aperture has it, rather than the design
// tables' (whose E-plane 10 dB width jumps where the cut's does not).
ModelResponse classical_aperture_response(float frequency_ghz, const Horn& horn);

// One principal-plane cut of a model; the classical one is pattern_cut's with `options`.
std::vector<PatternPoint> model_cut(GainModel model, float frequency_ghz, const Horn& horn, PatternPlane plane,
                                    AngleRange range, const ModelSettings& settings = {}, PatternOptions options = {});

}  // namespace kalven
