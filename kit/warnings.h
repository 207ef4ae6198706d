// Where a horn leaves the ground on which the aperture model and the design
// tables hold. Each finding has a code, a severity and a one-line message.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "analysis/horn.h"
#include "kit/quantity.h"

namespace kalven::kit {

struct Finding {
  enum class Severity { error, warning, info };
  Severity severity;
  std::string code;     // stable, for scripts: "below-cutoff", "overmoded", ...
  std::string message;  // one line, for people
};

// The horn (inches) fed by `guide` (inches), used at `frequencies_ghz`
// (the design or analysis frequency, or every point of a band).
struct UseOfHorn {
  Horn horn;
  Size guide;
  float axial_length;  // inches
  std::span<const float> frequencies_ghz;
  LengthUnit unit;  // of the lengths that messages show
};

// Every finding, errors first. The far-field distance is always reported.
std::vector<Finding> assess(const UseOfHorn& use);

bool has_error(std::span<const Finding> findings);

std::string_view severity_name(Finding::Severity severity);

}  // namespace kalven::kit
