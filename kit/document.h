// What a kalven-kit command puts out, as data, and its three forms: aligned
// text for people, one JSON document, CSV with one header row.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "analysis/frequency_response.h"
#include "analysis/radiation_pattern.h"
#include "core/units.h"
#include "kit/warnings.h"
#include "synthesis/sizing.h"

namespace kalven::kit {

// JSON whose reals are floats: every value is written at full single
// precision, as digits that read back as the same float.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

// Version of the JSON document's layout; raised when a field changes meaning or goes.
inline constexpr int kSchemaVersion = 1;

enum class Format { text, json, csv };

// The E- and H-plane cuts of a horn at one frequency.
struct PatternTable {
  float frequency_ghz;
  bool obliquity;          // the (1 + cos theta) / 2 factor was applied
  float gain_dbi;          // at boresight: the gain routine's gain
  std::vector<PatternPoint> e_plane;
  std::vector<PatternPoint> h_plane;  // at the same angles
  PatternBeamwidths e_widths;
  PatternBeamwidths h_widths;
};

struct Document {
  std::string command;               // "design", "sweep", "analyse"
  Json inputs;     // what the command was given, lengths in `unit`
  std::optional<HornDesign> design;  // lengths in inches
  float gain_db = 0.0f;              // the design's gain at its frequency, with `design`
  std::vector<ResponseRow> rows;     // phase centres in inches
  std::optional<PatternTable> pattern;
  std::vector<Finding> findings;
  LengthUnit unit;                   // of every length put out
};

// A float as JSON; NaN and infinities, which JSON lacks, as null.
Json exact(float value);

// The same text as CSV and JSON use for a float.
std::string shortest_text(float value);

std::string render(const Document& document, Format format);

// The findings as stderr lines "kalven-kit: <severity>: <message>", for CSV
// output, which has no place for them.
std::string findings_for_stderr(const std::vector<Finding>& findings);

}  // namespace kalven::kit
