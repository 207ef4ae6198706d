// Reads the design back from a report file that kalven wrote: the last
// design block of the file. Its numbers carry the report's three decimals
// (the frequency three, the gain goal two), so a horn read back is the
// report's rounded horn, not the designed one to the last bit.
#pragma once

#include <istream>
#include <optional>
#include <string>

#include "kit/quantity.h"
#include "synthesis/sizing.h"

namespace kalven::kit {

struct ReportedHorn {
  float frequency_ghz;
  float gain_goal_db;
  HornDesign design;    // lengths in inches; gain_ratio is not in the report and stays 0
  Size guide;           // inches
  std::optional<LengthFixer> fixer;  // from the fixer line, when there is one
  float se = 0.0f;      // phase-error targets, with the fixer line
  float sh = 0.0f;
};

// The last design of a report read from `in`, a line at a time: memory stays
// flat whatever the size of the input. An error is one line of printable text
// (other bytes written \xNN) naming `file_name`, the line number and what that
// line should have been. A line longer than any kalven writes is refused, and
// so is a number line that the end of the input cuts short.
Parsed<ReportedHorn> read_report(std::istream& in, const std::string& file_name);

// The last design of the report file at `path`, as read_report reads it; an
// error also says why the file cannot be read (a folder, a missing file).
Parsed<ReportedHorn> read_report_file(const std::string& path);

}  // namespace kalven::kit
