// Where a horn leaves the ground on which the aperture model and the design
// tables hold, or cannot be built or work at all. Each finding has a code, a
// severity and a one-line message; an error ends the command with its status.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/frequency_response.h"
#include "analysis/horn.h"
#include "kit/errors.h"
#include "kit/quantity.h"

namespace kalven::kit {

struct Finding {
  enum class Severity { error, warning, info };
  Severity severity;
  std::string code;     // stable, for scripts: "below-cutoff", "overmoded", ...
  std::string message;  // one line, for people
  ExitStatus status = kSuccess;  // of an error: how the command ends
};

// The horn (inches) fed by `guide` (inches), used at the points of
// `frequencies` (the design or analysis frequency as a one-point band, or
// the band of a sweep; none for a horn only drawn or built).
struct UseOfHorn {
  Horn horn;
  Size guide;
  float axial_length;  // inches
  std::optional<Band> frequencies;
  LengthUnit unit;  // of the lengths that messages show
  bool table_beamwidths = true;  // the output carries the design tables' beamwidths
};

// Every finding, errors first. The far-field distance is reported whenever
// there is a frequency.
std::vector<Finding> assess(const UseOfHorn& use);

bool has_error(std::span<const Finding> findings);

// Adds a finding in its place: after every finding of its severity or a
// graver one.
void add_finding(std::vector<Finding>& findings, Finding finding);

std::string_view severity_name(Finding::Severity severity);

}  // namespace kalven::kit
