// A horn's response row by row, keeping what can be computed: a quantity
// that meets a math error at a frequency is left without a value (NaN) in
// that row, the others keep theirs, and the failures are gathered into one
// warning per quantity and cause.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/frequency_response.h"
#include "analysis/gain_models.h"
#include "core/checked_math.h"
#include "kit/warnings.h"

namespace kalven::kit {

class ResponseFailures {
 public:
  void add(ResponsePart part, float frequency_ghz, const std::string& cause);
  void add(GainModel model, float frequency_ghz, const std::string& cause);
  bool empty() const { return failures_.empty(); }
  // The error that ends a command when no row of a band had any value.
  CommandError no_value_error() const;
  // One warning (code "response-incomplete") per quantity and cause, naming
  // the frequencies.
  std::vector<Finding> findings() const;

 private:
  void add(std::string quantity, float frequency_ghz, const std::string& cause);
  struct Failure {
    std::string quantity;  // in the warning
    std::string cause;  // "<routine>: <what went wrong>"
    int64_t count;
    float lowest_ghz;
    float highest_ghz;
    std::vector<float> first_ghz;  // the first few, to name them
  };
  std::vector<Failure> failures_;
};

// The response at one frequency: each part computed as response_at computes
// it, a part that meets a math error left NaN and recorded in `failures`.
ResponseRow partial_response_at(float frequency_ghz, const Horn& horn, ResponseFailures& failures);

// What a gain model computes at one frequency (`routine` names it in the
// cause); when it meets a math error, the error is recorded in `failures`
// against the model and `none`, the result without values, is returned.
template <typename Value, typename Compute>
Value partial_model(GainModel model, float frequency_ghz, std::string_view routine, ResponseFailures& failures,
                    Value none, Compute&& compute) {
  try {
    return throwing_math_errors(routine, std::forward<Compute>(compute));
  } catch (const MathDomainError& error) {
    failures.add(model, frequency_ghz, error.what());
    return none;
  }
}

// A gain model's response at one frequency; when it meets a math error, its
// quantities are left without a value (NaN directivity, no beamwidths) and
// the error is recorded in `failures`.
ModelResponse partial_model_response(GainModel model, float frequency_ghz, const Horn& horn,
                                     const ModelSettings& settings, ResponseFailures& failures);

// A response without values: NaN directivity, no beamwidths.
ModelResponse empty_model_response();

// A row with no quantity computed at its frequency.
ResponseRow empty_response(float frequency_ghz);

// Whether any quantity of the row was computed.
bool has_value(const ResponseRow& row);

// The response at every point of the band in order, each row handed to
// `visit` as it is computed. Rows with no value at the start of the band are
// held back (as a count: they are empty rows) until a row with a value
// comes, so that a band with none hands nothing on. Returns whether any row
// had a value.
template <typename Visit>
bool for_each_partial_response(const Horn& horn, const Band& band, ResponseFailures& failures, Visit&& visit) {
  const int32_t points = band_point_count(band);
  bool started = false;
  for (int32_t n = 0; n < points; ++n) {
    const ResponseRow row = partial_response_at(band_frequency(band, n), horn, failures);
    if (!started) {
      if (!has_value(row)) continue;
      for (int32_t k = 0; k < n; ++k) visit(empty_response(band_frequency(band, k)));
      started = true;
    }
    visit(row);
  }
  return started;
}

}  // namespace kalven::kit
