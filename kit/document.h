// What a kalven-kit command puts out, as data, and its three forms: aligned
// text for people, one JSON document, CSV with one header row.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "analysis/frequency_response.h"
#include "analysis/gain_models.h"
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

// A gain model's cuts beside the classical ones, at the same angles.
struct ModelCuts {
  GainModel model;
  ModelResponse response;  // boresight directivity and the cuts' beamwidths
  std::vector<PatternPoint> e_plane;
  std::vector<PatternPoint> h_plane;
};

// The E- and H-plane cuts of a horn at one frequency.
struct PatternTable {
  float frequency_ghz;
  bool obliquity;          // the (1 + cos theta) / 2 factor was applied
  float gain_dbi;          // at boresight: the gain routine's gain
  std::vector<PatternPoint> e_plane;
  std::vector<PatternPoint> h_plane;  // at the same angles
  PatternBeamwidths e_widths;
  PatternBeamwidths h_widths;
  bool classical = true;           // the classical cuts are put out
  std::vector<ModelCuts> models{};  // further models' cuts, named by the model
};

// A gain model's column set beside a document's rows: one response per row.
struct ModelRows {
  GainModel model;
  std::vector<ModelResponse> responses;
};

// A horn sized for a gain model: the model's gain and the horn that the
// classical sizing gives for the goal itself.
struct ModelSizingNote {
  GainModel model;
  double model_gain_db;
  HornDesign classical_design;  // lengths in inches
};

struct Document {
  std::string command;               // "design", "sweep", "analyse"
  Json inputs;     // what the command was given, lengths in `unit`
  std::optional<HornDesign> design;  // lengths in inches
  float gain_db = 0.0f;              // the design's gain at its frequency, with `design`
  std::vector<ResponseRow> rows;     // phase centres in inches
  bool classical_rows = true;        // the rows' classical columns are put out, not only the frequency
  std::vector<ModelRows> model_rows{};  // further models' columns, named by the model
  std::optional<ModelSizingNote> model_sizing{};  // with `design`, sized for a model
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
