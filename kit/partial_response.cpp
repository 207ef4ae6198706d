/*
 * Computes a horn's response at one frequency piece by piece, turning a math error in one piece
 * into a recorded failure instead of losing the whole row. Each part or gain model runs under
 * throwing_math_errors, and a MathDomainError is handed to ResponseFailures, which merges it with
 * earlier ones of the same quantity and cause. Once the band is done, findings() words the merged
 * entries as warnings, or no_value_error() supplies the error to throw. One ResponseFailures must
 * serve the whole band, since merging works within a single object.
 */
#include "kit/partial_response.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kalven::kit {
namespace {

// Frequencies named one by one in a warning; beyond, their count and range.
constexpr size_t kFrequenciesNamed = 4;

struct PartName {
  std::string_view routine;   // the analysis routine, for the cause
  std::string_view quantity;  // in the warning
};

PartName part_name(ResponsePart part) {
  switch (part) {
    case ResponsePart::beamwidths:
      return {"horn_beamwidths", "beamwidths"};
    case ResponsePart::gain:
      return {"horn_gain", "gain"};
    case ResponsePart::phase_centres:
      return {"horn_phase_centres", "phase centres"};
  }
  return {};
}

std::string ghz(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
  return text;
}

}  // namespace

void ResponseFailures::add(ResponsePart part, float frequency_ghz, const std::string& cause) {
  add(std::string(part_name(part).quantity), frequency_ghz, cause);
}

void ResponseFailures::add(GainModel model, float frequency_ghz, const std::string& cause) {
  add(std::string(gain_model_name(model)) + " model's response", frequency_ghz, cause);
}

void ResponseFailures::add(std::string quantity, float frequency_ghz, const std::string& cause) {
  auto failure = std::find_if(failures_.begin(), failures_.end(),
                              [&](const Failure& f) { return f.quantity == quantity && f.cause == cause; });
  // A new entry starts at count 0 with both ends of its range at this frequency, so the updates
  // below serve first and repeated failures alike. `quantity` is moved from here and must not be
  // read afterwards.
  if (failure == failures_.end())
    failure = failures_.insert(failures_.end(), Failure{std::move(quantity), cause, 0, frequency_ghz, frequency_ghz, {}});
  ++failure->count;
  failure->lowest_ghz = std::min(failure->lowest_ghz, frequency_ghz);
  failure->highest_ghz = std::max(failure->highest_ghz, frequency_ghz);
  if (failure->first_ghz.size() < kFrequenciesNamed) failure->first_ghz.push_back(frequency_ghz);
}

// Quotes the cause recorded first; later causes are not named.
CommandError ResponseFailures::no_value_error() const {
  return CommandError(kImpossibleDesign, "the response has no value at any frequency of the band" +
                                             (failures_.empty() ? std::string() : " (" + failures_.front().cause + ")"));
}

std::vector<Finding> ResponseFailures::findings() const {
  std::vector<Finding> findings;
  for (const Failure& failure : failures_) {
    std::string where;
    // Up to four failures, first_ghz holds them all and they are listed: 10, 10.1 and 10.2 give
    // "at 10.000, 10.100 and 10.200 GHz". From the fifth on the list is incomplete, so the count
    // and range stand in for it.
    if (failure.count <= static_cast<int64_t>(kFrequenciesNamed)) {
      for (size_t i = 0; i < failure.first_ghz.size(); ++i)
        where += (i == 0 ? "" : i + 1 == failure.first_ghz.size() ? " and " : ", ") + ghz(failure.first_ghz[i]);
      where = "at " + where + " GHz";
    } else {
      where = "at " + std::to_string(failure.count) + " frequencies from " + ghz(failure.lowest_ghz) + " to " +
              ghz(failure.highest_ghz) + " GHz";
    }
    findings.push_back({Finding::Severity::warning, "response-incomplete",
                        "the " + failure.quantity + " could not be computed " + where +
                            " (" + failure.cause + "): those values are left empty"});
  }
  return findings;
}

ResponseRow empty_response(float frequency_ghz) {
  constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
  return {frequency_ghz, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
}

ResponseRow partial_response_at(float frequency_ghz, const Horn& horn, ResponseFailures& failures) {
  ResponseRow row = empty_response(frequency_ghz);
  for (const ResponsePart part : kResponseParts) {
    // Works on a copy, so that a part that throws after setting some of its fields leaves no half
    // result: the row keeps its NaN there and the values of the parts before it.
    ResponseRow computed = row;
    try {
      throwing_math_errors(part_name(part).routine, [&] { compute_response_part(part, horn, computed); });
      row = computed;
    } catch (const MathDomainError& error) {
      failures.add(part, frequency_ghz, error.what());
    }
  }
  return row;
}

ModelResponse partial_model_response(GainModel model, float frequency_ghz, const Horn& horn,
                                     const ModelSettings& settings, ResponseFailures& failures) {
  return partial_model(model, frequency_ghz, "model_response", failures, empty_model_response(),
                       [&] { return model_response(model, frequency_ghz, horn, settings); });
}

ModelResponse empty_model_response() {
  return {std::numeric_limits<double>::quiet_NaN(), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

bool has_value(const ResponseRow& row) {
  // The frequency is left out of the test, since an empty row carries one too.
  for (const float value : {row.gain_db, row.e_3db, row.h_3db, row.e_10db, row.h_10db, row.e_phase_centre,
                            row.h_phase_centre})
    if (!std::isnan(value)) return true;
  return false;
}

}  // namespace kalven::kit
