// The gain models by name; each model's formula, method, source and accuracy
// are in its own file (horn_gain.cpp and beamwidth.cpp for the classical one).
#include "analysis/gain_models.h"

#include "analysis/beamwidth.h"
#include "analysis/diffraction_model.h"
#include "analysis/horn_gain.h"
#include "analysis/range_model.h"
#include "analysis/spherical_model.h"
#include "core/decibels.h"

namespace kalven {
namespace {

struct NamedModel {
  GainModel model;
  std::string_view name;
};

// Both lookups search this one table, so the spelling here is what gain_model_name returns and
// gain_model_named accepts. A new enumerator needs an entry here as well as in kGainModels.
constexpr std::array<NamedModel, 4> kNames = {{{GainModel::classical, "classical"},
                                              {GainModel::spherical, "spherical"},
                                              {GainModel::range, "range"},
                                              {GainModel::diffraction, "diffraction"}}};

// Beamwidths are computed before the gain, as in response_at, so their math errors are reported
// first. The braces fill the result by position: gain, E and H at 3 dB, E and H at 10 dB.
ModelResponse classical_response(float frequency_ghz, const Horn& horn) {
  const Beamwidths widths = horn_beamwidths(frequency_ghz, horn);
  return {power_ratio_to_db(horn_gain(frequency_ghz, horn)), widths.e_3db, widths.h_3db, widths.e_10db, widths.h_10db};
}

}  // namespace

std::string_view gain_model_name(GainModel model) {
  for (const NamedModel& named : kNames) {
    if (named.model == model) return named.name;
  }
  // Reached only by a value without a table entry, which gets an empty view.
  return {};
}

// The match is exact, including case: "range" finds its model, "Range" gives none.
std::optional<GainModel> gain_model_named(std::string_view name) {
  for (const NamedModel& named : kNames) {
    if (named.name == name) return named.model;
  }
  return std::nullopt;
}

ModelResponse model_response(GainModel model, float frequency_ghz, const Horn& horn, const ModelSettings& settings) {
  switch (model) {
    case GainModel::spherical:
      return spherical_response(frequency_ghz, horn);
    case GainModel::range:
      return range_response(frequency_ghz, horn, settings.range_inches);
    case GainModel::diffraction:
      return diffraction_response(frequency_ghz, horn);
    // Leaves the switch for the return below it, so every path returns a response. With no default
    // label, compilers can warn about an unhandled enumerator.
    case GainModel::classical:
      break;
  }
  return classical_response(frequency_ghz, horn);
}

// The gain comes from the same call as in classical_response, so the two differ only in their
// beamwidths.
ModelResponse classical_aperture_response(float frequency_ghz, const Horn& horn) {
  const PatternOptions with_obliquity{.obliquity = true};
  const PatternBeamwidths e = pattern_beamwidths(frequency_ghz, horn, PatternPlane::e, with_obliquity);
  const PatternBeamwidths h = pattern_beamwidths(frequency_ghz, horn, PatternPlane::h, with_obliquity);
  return {power_ratio_to_db(horn_gain(frequency_ghz, horn)), e.at_3db_deg, h.at_3db_deg, e.at_10db_deg,
          h.at_10db_deg};
}

// Only the range model receives anything from `settings`, and only the classical one receives
// `options`; the others ignore both.
std::vector<PatternPoint> model_cut(GainModel model, float frequency_ghz, const Horn& horn, PatternPlane plane,
                                    AngleRange range, const ModelSettings& settings, PatternOptions options) {
  switch (model) {
    case GainModel::spherical:
      return spherical_cut(frequency_ghz, horn, plane, range);
    case GainModel::range:
      return range_cut(frequency_ghz, horn, settings.range_inches, plane, range);
    case GainModel::diffraction:
      return diffraction_cut(frequency_ghz, horn, plane, range);
    case GainModel::classical:
      break;
  }
  return pattern_cut(frequency_ghz, horn, plane, range, options);
}

}  // namespace kalven
