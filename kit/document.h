// What a kalven-kit command puts out, as data, and its three forms: aligned
// text for people, one JSON document, CSV with one header row.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/frequency_response.h"
#include "analysis/gain_models.h"
#include "analysis/radiation_pattern.h"
#include "core/units.h"
#include "fabrication/flange.h"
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
  bool classical = true;            // the classical cuts are put out
  std::vector<ModelCuts> models{};  // further models' cuts, named by the model
};

// A horn sized for a gain model: the model's gain and the horn that the
// classical sizing gives for the goal itself.
struct ModelSizingNote {
  GainModel model;
  double model_gain_db;
  HornDesign classical_design;  // lengths in inches
};

// What `build` made, beside the horn's design: lengths in mm.
struct BuildRecord {
  std::string file;                // the file written
  bool cut_sheet;                  // pieces cut from sheet (else a printed body with a wall)
  double material_mm;              // the sheet's or the wall's thickness
  bool tabs;                       // glue tabs on the cut walls
  double throat_section_mm;        // the straight section between flange and flare
  bool throat_section_given;       // else the bolt-clearance rule's
  std::optional<fabrication::FlangePlate> flange;  // none with --flange none
  bool flange_holes_given;         // else the derived rule's holes
  bool flange_outline_given;       // else the outline the holes (or the rule) give
};

// Everything a command puts out except the rows of a response, which are
// written one by one as they are computed (DocumentStream).
struct Document {
  std::string command;               // "design", "sweep", "analyse"
  Json inputs;     // what the command was given, lengths in `unit`
  std::optional<HornDesign> design;  // lengths in inches
  float gain_db = 0.0f;              // the design's gain at its frequency, with `design`; NaN when it has none
  bool has_gain = true;              // false: the horn has no frequency to give a gain at, and none is put out
  bool has_rows = false;             // a response over a band follows the design
  bool classical_rows = true;        // the rows' classical columns are put out, not only the frequency
  std::vector<GainModel> row_models{};            // further models' column sets in the rows, named by the model
  std::optional<ModelSizingNote> model_sizing{};  // with `design`, sized for a model
  std::optional<PatternTable> pattern;
  std::optional<BuildRecord> build{};  // with `design`, what build made of it
  std::vector<Finding> findings;
  LengthUnit unit;                   // of every length put out
};

// A float as JSON; NaN and infinities, which JSON lacks, as null.
Json exact(float value);

// The text CSV and JSON write for a float: the shortest that reads back as
// that float (std::to_chars); empty for a value that could not be computed
// (NaN, infinite).
std::string shortest_text(float value);

// A document without rows, whole.
std::string render(const Document& document, Format format);

// A document in three parts, so that its rows (phase centres in inches; NaN
// for a quantity that could not be computed) need not be held: head() before
// the first row, row() for each, tail() after the last. A row's `models` are
// the responses of the document's row_models, in their order (NaN
// directivity, no beamwidth, where they could not be computed). Joined, the parts are
// what render() would give with the rows in the document.
class DocumentStream {
 public:
  DocumentStream(const Document& document, Format format) : document_(document), format_(format) {}
  std::string head() const;
  std::string row(const ResponseRow& row, const std::vector<ModelResponse>& models = {});
  std::string tail() const;  // with the document's findings as they are now

 private:
  const Document& document_;
  Format format_;
  int64_t rows_ = 0;
};

// The findings as the text form closes with them: a blank line, then
// "<severity>: <message>" lines; nothing without findings.
std::string findings_text(const std::vector<Finding>& findings);

// The findings as stderr lines "kalven-kit: <severity>: <message>", for CSV
// output, which has no place for them.
std::string findings_for_stderr(const std::vector<Finding>& findings);

}  // namespace kalven::kit
