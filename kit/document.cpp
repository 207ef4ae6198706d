/*
 * Turns a Document into aligned text, JSON or CSV. Tables of columns pair a label, key, unit and
 * precision with a function that reads the value, and the forms walk these same tables, so names,
 * units and order agree between them. Lengths of the design and rows stay in inches, and those of
 * the build in mm, until they are converted to the document's unit on the way out. DocumentStream
 * writes head(), then a row() per response row, then tail(); in JSON the head leaves the "rows"
 * array open and the tail closes it, so the parts must be joined in that order. A value that is
 * NaN or infinite passes through as a float and ends as a blank in text and CSV and as null in
 * JSON.
 */
#include "kit/document.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

namespace kalven::kit {
namespace {

// One quantity of the design or one column of the rows.
struct Column {
  std::string label;          // text header
  std::string key;            // JSON key and, with the unit, CSV header
  // When true, `unit` is left empty and unit_of and put_out take the document's unit instead.
  bool is_length;             // put out in the document's length unit
  std::string unit;           // for other quantities
  int decimals;               // text form
};

struct DesignField {
  Column column;
  std::function<float(const HornDesign&)> value;  // lengths in inches
};

// The order here is the order of output in all three forms. The array size has to follow the
// number of entries: a size too large would leave entries whose empty function throws when called.
const std::array<DesignField, 7> kDesignFields = {{
    {{"Aperture width A", "aperture_width", true, "", 3}, [](const HornDesign& d) { return d.horn.width; }},
    {{"Aperture height B", "aperture_height", true, "", 3}, [](const HornDesign& d) { return d.horn.height; }},
    {{"Axial length L", "axial_length", true, "", 3}, [](const HornDesign& d) { return d.axial_length; }},
    {{"H-plane slant radius lH", "h_slant_radius", true, "", 3}, [](const HornDesign& d) { return d.horn.h_radius; }},
    {{"E-plane slant radius lE", "e_slant_radius", true, "", 3}, [](const HornDesign& d) { return d.horn.e_radius; }},
    {{"H-plane sidewall centre length", "h_sidewall_length", true, "", 3}, [](const HornDesign& d) { return d.h_sidewall; }},
    {{"E-plane sidewall centre length", "e_sidewall_length", true, "", 3}, [](const HornDesign& d) { return d.e_sidewall; }},
}};

// Kept apart from kDesignFields because the gain comes from Document::gain_db, not from
// HornDesign, and because the text form can leave it out.
const Column kGainField{"Gain reached", "gain", false, "dB", 2};

// The fields of a horn sized for a gain model, after the gain reached: the
// model's gain, the horn the classical sizing gives for the goal, and what
// the model's gain costs in size. Lengths in inches.
std::vector<std::pair<Column, float>> model_sizing_fields(const ModelSizingNote& note, const HornDesign& design) {
  const std::string name(gain_model_name(note.model));
  const HornDesign& classical = note.classical_design;
  // Growth relative to the classical horn: a length of 12 against 10 gives 100 * (1.2 - 1) = 20
  // percent, and a smaller one gives a negative figure. A base of zero gives an infinity or NaN,
  // which is then put out as blank or null.
  const auto percent_over = [](float value, float base) { return 100.0f * (value / base - 1.0f); };
  return {{{"Gain of the " + name + " model", name + "_gain", false, "dB", 2}, static_cast<float>(note.model_gain_db)},
          {{"Classical design's width A", "classical_aperture_width", true, "", 3}, classical.horn.width},
          {{"Classical design's height B", "classical_aperture_height", true, "", 3}, classical.horn.height},
          {{"Classical design's length L", "classical_axial_length", true, "", 3}, classical.axial_length},
          {{"Extra aperture area", "extra_aperture_area", false, "percent", 1},
           percent_over(design.horn.width * design.horn.height, classical.horn.width * classical.horn.height)},
          {{"Extra axial length", "extra_axial_length", false, "percent", 1},
           percent_over(design.axial_length, classical.axial_length)}};
}

struct RowColumn {
  Column column;
  std::function<float(const ResponseRow&)> value;  // lengths in inches
};

// The frequency has to stay first: row_cells treats index 0 as the column that is put out even
// without the classical set and that belongs to no group.
const std::array<RowColumn, 8> kRowColumns = {{
    {{"Freq", "frequency", false, "GHz", 4}, [](const ResponseRow& r) { return r.frequency_ghz; }},
    {{"Gain", "gain", false, "dB", 2}, [](const ResponseRow& r) { return r.gain_db; }},
    {{"E 3dB", "e_3db_beamwidth", false, "deg", 2}, [](const ResponseRow& r) { return r.e_3db; }},
    {{"H 3dB", "h_3db_beamwidth", false, "deg", 2}, [](const ResponseRow& r) { return r.h_3db; }},
    {{"E 10dB", "e_10db_beamwidth", false, "deg", 2}, [](const ResponseRow& r) { return r.e_10db; }},
    {{"H 10dB", "h_10db_beamwidth", false, "deg", 2}, [](const ResponseRow& r) { return r.h_10db; }},
    {{"E phase ctr", "e_phase_centre", true, "", 3}, [](const ResponseRow& r) { return r.e_phase_centre; }},
    {{"H phase ctr", "h_phase_centre", true, "", 3}, [](const ResponseRow& r) { return r.h_phase_centre; }},
}};

// One model's column set: directivity and the four beamwidths; none as NaN.
const std::array<std::pair<Column, std::function<std::optional<double>(const ModelResponse&)>>, 5> kModelColumns = {{
    {{"Gain", "gain", false, "dB", 2}, [](const ModelResponse& r) { return std::optional(r.directivity_dbi); }},
    {{"E 3dB", "e_3db_beamwidth", false, "deg", 2}, [](const ModelResponse& r) { return r.e_3db_deg; }},
    {{"H 3dB", "h_3db_beamwidth", false, "deg", 2}, [](const ModelResponse& r) { return r.h_3db_deg; }},
    {{"E 10dB", "e_10db_beamwidth", false, "deg", 2}, [](const ModelResponse& r) { return r.e_10db_deg; }},
    {{"H 10dB", "h_10db_beamwidth", false, "deg", 2}, [](const ModelResponse& r) { return r.h_10db_deg; }},
}};

// Turns "none" into NaN, so that a missing beamwidth takes the same path to a blank cell or null
// as a value that could not be computed.
float single(std::optional<double> value) {
  return value ? static_cast<float>(*value) : std::numeric_limits<float>::quiet_NaN();
}

// Changes only the key, so "gain" for a model named m becomes "m_gain" and stays distinct in JSON
// and CSV. The label is left alone, which is why the text form needs group_line to tell the sets
// apart.
Column named_by(const Column& column, GainModel model) {
  Column named = column;
  named.key = std::string(gain_model_name(model)) + "_" + column.key;
  return named;
}

// A column as put out, with the model whose set it belongs to ("" for the
// frequency or angle, and for every column when no model was chosen).
template <typename Value>
struct Cell {
  Column column;
  Value value;  // lengths in inches
  std::string group;
};

// A row's column: its value from the classical row and the further models' responses.
using RowCell = Cell<std::function<float(const ResponseRow&, const std::vector<ModelResponse>&)>>;

// The columns of a document's rows: the frequency, the classical set unless
// left out, then each further model's set.
std::vector<RowCell> row_cells(const Document& document) {
  // The classical set gets a group name only when the choice of columns departs from the plain
  // one. In the plain case all groups are empty and the text form has no group line.
  const bool grouped = !document.classical_rows || !document.row_models.empty();
  const std::string classical = grouped ? std::string(gain_model_name(GainModel::classical)) : "";
  std::vector<RowCell> cells;
  for (size_t c = 0; c < kRowColumns.size(); ++c) {
    // Leaves after the frequency has been added, so the further models' columns still have it in
    // front of them.
    if (c > 0 && !document.classical_rows) break;
    const RowColumn& column = kRowColumns[c];
    // The captured reference is to an element of kRowColumns, which lives as long as the program,
    // so the cell stays valid after this function returns.
    cells.push_back({column.column,
                     [&column](const ResponseRow& row, const std::vector<ModelResponse>&) { return column.value(row); },
                     c == 0 ? "" : classical});
  }
  for (size_t m = 0; m < document.row_models.size(); ++m) {
    for (const auto& model_column : kModelColumns) {
      // Refers into the namespace-level kModelColumns and so may be captured by reference; the
      // loop index m must be captured by value, because the cell is called after the loop has
      // ended.
      const auto& value = model_column.second;
      cells.push_back({named_by(model_column.first, document.row_models[m]),
                       [m, &value](const ResponseRow&, const std::vector<ModelResponse>& models) {
                         // The response is found by position, so the row's models must follow the
                         // order of row_models. A row that brings too few makes at() throw
                         // std::out_of_range.
                         return single(value(models.at(m)));
                       },
                       std::string(gain_model_name(document.row_models[m]))});
    }
  }
  return cells;
}

struct PatternColumn {
  Column column;
  std::function<float(const PatternTable&, size_t)> value;
};

// Positions matter: pattern_cells works out plane and quantity from the index, with the angle at
// 0, the E plane at 1 and 2, the H plane at 3 and 4, and the relative level before the gain in
// each pair. Both columns of a plane share a key, and the unit keeps them apart, as in e_dB and
// e_dBi.
const std::array<PatternColumn, 5> kPatternColumns = {{
    {{"Angle", "angle", false, "deg", 1}, [](const PatternTable& p, size_t i) { return p.e_plane[i].angle_deg; }},
    {{"E plane", "e", false, "dB", 2}, [](const PatternTable& p, size_t i) { return p.e_plane[i].relative_db; }},
    {{"E plane", "e", false, "dBi", 2}, [](const PatternTable& p, size_t i) { return p.e_plane[i].gain_dbi; }},
    {{"H plane", "h", false, "dB", 2}, [](const PatternTable& p, size_t i) { return p.h_plane[i].relative_db; }},
    {{"H plane", "h", false, "dBi", 2}, [](const PatternTable& p, size_t i) { return p.h_plane[i].gain_dbi; }},
}};

// A pattern's column: its value at angle i.
using PatternCell = Cell<std::function<float(size_t)>>;

// The columns of a pattern: the angle, the classical cuts unless left out,
// then each further model's.
std::vector<PatternCell> pattern_cells(const PatternTable& pattern) {
  const bool grouped = !pattern.classical || !pattern.models.empty();
  const std::string classical = grouped ? std::string(gain_model_name(GainModel::classical)) : "";
  std::vector<PatternCell> cells;
  for (size_t c = 0; c < kPatternColumns.size(); ++c) {
    if (c > 0 && !pattern.classical) break;
    const PatternColumn& column = kPatternColumns[c];
    // The cell keeps a reference to the pattern and copies none of its points, so the cells must
    // not outlive the table they were made from.
    cells.push_back({column.column, [&pattern, &column](size_t i) { return column.value(pattern, i); },
                     c == 0 ? "" : classical});
  }
  for (const ModelCuts& cuts : pattern.models) {
    const std::string name(gain_model_name(cuts.model));
    // Starts at 1 because the models share the angle column already added.
    for (size_t c = 1; c < kPatternColumns.size(); ++c) {
      // With the order of kPatternColumns, c = 2 is the E plane's gain in dBi and c = 3 the H
      // plane's relative level in dB. Reordering that table would mislabel the models' values
      // here.
      const bool e_plane = c < 3;
      const bool relative = c % 2 == 1;
      cells.push_back({named_by(kPatternColumns[c].column, cuts.model),
                       [&cuts, e_plane, relative](size_t i) {
                         // The index is not checked: a model's cuts must have at least as many
                         // points as the classical E-plane cut, whose size sets the number of
                         // lines put out.
                         const PatternPoint& point = (e_plane ? cuts.e_plane : cuts.h_plane)[i];
                         return relative ? point.relative_db : point.gain_dbi;
                       },
                       name});
    }
  }
  return cells;
}

// Beamwidths of the cuts: name, value (none where the level is not reached).
std::vector<std::pair<std::string, std::optional<float>>> pattern_widths(const PatternTable& pattern) {
  // These names are used as JSON keys as they stand, so they carry the unit themselves instead of
  // going through csv_header.
  return {{"e_3db_beamwidth_deg", pattern.e_widths.at_3db_deg},
          {"h_3db_beamwidth_deg", pattern.h_widths.at_3db_deg},
          {"e_10db_beamwidth_deg", pattern.e_widths.at_10db_deg},
          {"h_10db_beamwidth_deg", pattern.h_widths.at_10db_deg}};
}

std::string unit_of(const Column& column, const LengthUnit& unit) {
  return std::string(column.is_length ? unit.name : column.unit);
}

// Converts lengths only; decibels, degrees, GHz and percent pass through unchanged whatever the
// document's unit.
float put_out(const Column& column, float value, const LengthUnit& unit) {
  return column.is_length ? from_inches(value, unit) : value;
}

// A cell of the text form: the value at `decimals`, or blank when it could not be computed.
std::string fixed(float value, int decimals) {
  if (!std::isfinite(value)) return "";
  // Large enough for any float at the precisions used here: the largest has 39 digits before the
  // point, and a sign, the point, 4 decimals and the terminator bring that to 46.
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  return text;
}

// Text that is too long is kept whole and pushes the rest of the line along. The size test also
// keeps the unsigned subtraction from wrapping round to a huge count of spaces.
std::string padded_left(std::string text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string padded_right(std::string text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Also makes the JSON keys of the design, rows and pattern, so both forms name a quantity alike:
// "frequency" in "GHz" becomes "frequency_GHz", and a length takes the name of the document's
// unit.
std::string csv_header(const Column& column, const LengthUnit& unit) {
  return std::string(column.key) + "_" + unit_of(column, unit);
}

// The group line over the column headers: each model's name over the first
// column of its set; none when no group is named.
template <typename Value>
std::string group_line(const std::vector<Cell<Value>>& cells, size_t column_width) {
  std::string line;
  for (size_t c = 0; c < cells.size(); ++c) {
    // A name is written where the group changes. Groups "", a, a, b put a over the second column
    // and b over the fourth; the other columns get blanks of the same width so that the names stay
    // in place.
    const bool first = !cells[c].group.empty() && (c == 0 || cells[c - 1].group != cells[c].group);
    line += padded_left(first ? cells[c].group : "", column_width);
  }
  // A line of nothing but spaces is dropped together with its newline, so ungrouped output has no
  // empty line above its headers.
  return line.find_first_not_of(' ') == std::string::npos ? "" : line + "\n";
}

// Cells are joined as they are, without quoting, so they must hold no comma, quote or line break;
// the callers pass keys with units and numbers.
std::string csv_line(const std::vector<std::string>& cells) {
  std::string out;
  for (size_t i = 0; i < cells.size(); ++i) out += (i == 0 ? "" : ",") + cells[i];
  return out + "\n";
}

// Shared by text_head and DocumentStream::row, which write the headers and the values separately
// and line up only if both use the same width.
constexpr size_t kRowColumnWidth = 12;

// JSON as nlohmann's dump(2) lays it out, with every float written as
// shortest_text writes it (and ".0" after an integral one, so that it reads
// as a real).
void write_json(const Json& value, size_t indent, std::string& out);

// A non-finite float that was stored without going through exact() is still written as null, since
// JSON has no other form for it.
std::string json_number(float value) {
  if (!std::isfinite(value)) return "null";
  std::string text = shortest_text(value);
  // Tells integral text from the rest: "2" becomes "2.0", while "0.5" and "1e+20" already read as
  // reals and stay as they are.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// The members of an object, each "key": value, at `indent`.
std::vector<std::string> json_members(const Json& object, size_t indent) {
  std::vector<std::string> members;
  for (const auto& [key, value] : object.items()) {
    // Dumping the key as a JSON string adds the quotes and escapes what needs it.
    std::string member = std::string(indent, ' ') + Json(key).dump() + ": ";
    // The value gets the key's own indent, not a deeper one: its opening bracket stays on the
    // key's line, write_json indents the contents by 2 more, and the closing bracket falls under
    // the key.
    write_json(value, indent, member);
    members.push_back(std::move(member));
  }
  return members;
}

// Recurses through objects by way of json_members and through arrays directly, appending to `out`.
// The caller has already written whatever precedes the value on its line, so `indent` applies only
// to the lines that follow.
void write_json(const Json& value, size_t indent, std::string& out) {
  // Floats are caught first so that they do not reach dump(), whose digits could differ from
  // shortest_text's. Integers do not match this test and keep their plain form.
  if (value.is_number_float()) {
    out += json_number(value.get<float>());
  } else if (value.is_object() && !value.empty()) {
    out += "{\n";
    const std::vector<std::string> members = json_members(value, indent + 2);
    for (size_t i = 0; i < members.size(); ++i) out += (i == 0 ? "" : ",\n") + members[i];
    out += "\n" + std::string(indent, ' ') + "}";
  } else if (value.is_array() && !value.empty()) {
    out += "[\n";
    for (size_t i = 0; i < value.size(); ++i) {
      out += (i == 0 ? "" : ",\n") + std::string(indent + 2, ' ');
      write_json(value[i], indent + 2, out);
    }
    out += "\n" + std::string(indent, ' ') + "]";
  } else {
    // Takes strings, integers, booleans and null, and also empty containers, which come out as {}
    // or [] where the branches above would spread them over several lines. dump() throws on a
    // string that is not valid UTF-8.
    out += value.dump();
  }
}

// A length of what build made, mm, in the document's unit.
float build_length(double mm, const LengthUnit& unit) {
  // Millimetres are passed on directly, so no rounding from a division and multiplication by the
  // same factor can creep in.
  if (unit.name == kMillimetres.name) return static_cast<float>(mm);
  // Goes by way of inches, in double until the last step: 50.8 mm is 2 inches, which is then
  // multiplied by the target unit's count per inch.
  return static_cast<float>(mm / static_cast<double>(kMillimetres.per_inch) * static_cast<double>(unit.per_inch));
}

const char* origin_name(bool given) { return given ? "given" : "rule"; }

// What build made, for the text form: label and value.
std::vector<std::pair<std::string, std::string>> build_lines(const BuildRecord& build, const LengthUnit& unit) {
  const auto number = [&](double mm) { return fixed(build_length(mm, unit), 3); };
  const auto length = [&](double mm) { return number(mm) + " " + std::string(unit.name); };
  // Writes the unit once, after the second number, as in "40.000 x 30.000 mm".
  const auto size = [&](double width, double height) { return number(width) + " x " + length(height); };
  std::vector<std::pair<std::string, std::string>> lines{
      {"Straight throat section",
       length(build.throat_section_mm) + (build.throat_section_given ? " (given)" : " (bolt-clearance rule)")}};
  if (const auto& plate = build.flange) {
    // A cut plate is as thick as the sheet it is cut from.
    lines.push_back({"Flange plate", size(plate->width_mm, plate->height_mm) +
                                         (build.cut_sheet ? "" : ", " + length(plate->thickness_mm) + " thick") +
                                         (build.flange_outline_given ? " (given)" : "")});
    lines.push_back({"Bolt holes", std::to_string(plate->hole_count) + " x " + length(plate->hole_diameter_mm) +
                                       " dia, pitch " + size(plate->hole_pitch_x_mm, plate->hole_pitch_y_mm) +
                                       (build.flange_holes_given ? " (given)" : " (derived rule)")});
  } else {
    lines.push_back({"Flange plate", "none"});
  }
  // One thickness serves both ways of making the horn, and the label tells which it is: the sheet
  // that is cut or the wall that is printed.
  lines.push_back({build.cut_sheet ? "Sheet thickness" : "Wall thickness",
                   length(build.material_mm) + (build.tabs ? ", with tabs" : "")});
  lines.push_back({"Written", build.file});
  return lines;
}

// What build made, as the JSON document's "build" member.
Json build_json(const BuildRecord& build, const LengthUnit& unit) {
  const auto key = [&](const std::string& name) { return name + "_" + std::string(unit.name); };
  const auto length = [&](double mm) { return exact(build_length(mm, unit)); };
  Json json;
  json["file"] = build.file;
  // The key itself tells how the horn was made: a reader finds either "sheet" or "wall", with the
  // unit appended, and not both.
  json[key(build.cut_sheet ? "sheet" : "wall")] = length(build.material_mm);
  json["tabs"] = build.tabs;
  json[key("throat_section")] = length(build.throat_section_mm);
  json["throat_section_from"] = origin_name(build.throat_section_given);
  if (const auto& plate = build.flange) {
    Json flange;
    flange[key("plate_width")] = length(plate->width_mm);
    flange[key("plate_height")] = length(plate->height_mm);
    // Left out for a cut plate, whose thickness is the sheet's and is already given above.
    if (!build.cut_sheet) flange[key("plate_thickness")] = length(plate->thickness_mm);
    flange["outline_from"] = origin_name(build.flange_outline_given);
    flange["hole_count"] = plate->hole_count;
    flange[key("hole_diameter")] = length(plate->hole_diameter_mm);
    flange[key("hole_pitch_x")] = length(plate->hole_pitch_x_mm);
    flange[key("hole_pitch_y")] = length(plate->hole_pitch_y_mm);
    flange["holes_from"] = origin_name(build.flange_holes_given);
    json["flange"] = flange;
  } else {
    // Written as an explicit null, so that "flange" is present in each build record and a reader
    // need not test for the key.
    json["flange"] = nullptr;
  }
  return json;
}

// The JSON document's members before its rows.
Json json_head(const Document& document) {
  const LengthUnit& unit = document.unit;
  Json json;
  json["schema_version"] = kSchemaVersion;
  json["command"] = document.command;
  json["length_unit"] = unit.name;
  json["inputs"] = document.inputs;
  if (document.design) {
    Json design;
    for (const DesignField& field : kDesignFields)
      design[csv_header(field.column, unit)] = exact(from_inches(field.value(*document.design), unit));
    // Written whether or not has_gain is set; a gain of NaN becomes null. Only the text form drops
    // the field.
    design[csv_header(kGainField, unit)] = exact(document.gain_db);
    if (document.model_sizing) {
      design["model"] = gain_model_name(document.model_sizing->model);
      for (const auto& [column, value] : model_sizing_fields(*document.model_sizing, *document.design))
        design[csv_header(column, unit)] = exact(put_out(column, value, unit));
    }
    json["design"] = design;
  } else {
    json["design"] = nullptr;
  }
  // Unlike "design", which becomes null when there is none, "build" is left out altogether without
  // a build record.
  if (document.build) json["build"] = build_json(*document.build, unit);
  return json;
}

// The JSON document's members after its rows.
Json json_tail(const Document& document) {
  const LengthUnit& unit = document.unit;
  Json json = Json::object();
  if (document.pattern) {
    const PatternTable& pattern = *document.pattern;
    Json table;
    table["frequency_GHz"] = exact(pattern.frequency_ghz);
    table["obliquity"] = pattern.obliquity;
    if (pattern.classical) {
      table["gain_dBi"] = exact(pattern.gain_dbi);
      // Visited only with the classical cuts, so without them "beamwidths" is absent. A level that
      // was not reached is null, which differs from a missing key.
      for (const auto& [name, width] : pattern_widths(pattern))
        table["beamwidths"][name] = width ? exact(*width) : Json(nullptr);
    }
    if (!pattern.models.empty()) {
      table["models"] = Json::array();
      for (const ModelCuts& cuts : pattern.models) {
        Json model{{"model", gain_model_name(cuts.model)}};
        for (const auto& [column, value] : kModelColumns)
          model[csv_header(column, unit)] = exact(single(value(cuts.response)));
        table["models"].push_back(model);
      }
    }
    table["points"] = Json::array();
    const std::vector<PatternCell> cells = pattern_cells(pattern);
    // The E-plane cut sets the number of points for all cuts, so the H plane and the models' cuts
    // must be given at the same angles.
    for (size_t i = 0; i < pattern.e_plane.size(); ++i) {
      Json point;
      for (const PatternCell& cell : cells) point[csv_header(cell.column, unit)] = exact(cell.value(i));
      table["points"].push_back(point);
    }
    json["pattern"] = table;
  }
  // Created even without findings, so that the member is an empty array and not missing.
  json["warnings"] = Json::array();
  for (const Finding& finding : document.findings)
    json["warnings"].push_back(
        {{"severity", severity_name(finding.severity)}, {"code", finding.code}, {"message", finding.message}});
  return json;
}

std::string text_head(const Document& document) {
  std::string out;
  const LengthUnit& unit = document.unit;
  if (document.design) {
    // The build's lines are gathered before anything is written, because their labels count
    // towards the common label width. A build record without a design is not shown in text.
    const std::vector<std::pair<std::string, std::string>> built =
        document.build ? build_lines(*document.build, unit) : std::vector<std::pair<std::string, std::string>>{};
    // Starts the search for the longest label among the design, sizing and build lines. All of
    // them are then padded to this width plus 2, which keeps the values of the whole block in one
    // column.
    size_t width = kGainField.label.size();
    for (const DesignField& field : kDesignFields) width = std::max(width, field.column.label.size());
    for (const auto& line : built) width = std::max(width, line.first.size());
    if (document.model_sizing) {
      for (const auto& field : model_sizing_fields(*document.model_sizing, *document.design))
        width = std::max(width, field.first.label.size());
    }
    for (const DesignField& field : kDesignFields)
      out += padded_right(std::string(field.column.label), width + 2) +
             padded_left(fixed(from_inches(field.value(*document.design), unit), field.column.decimals), 10) + " " +
             std::string(unit.name) + "\n";
    // With has_gain set but a gain of NaN the line still appears, with a blank in place of the
    // number.
    if (document.has_gain)
      out += padded_right(std::string(kGainField.label), width + 2) +
             padded_left(fixed(document.gain_db, kGainField.decimals), 10) + " dB\n";
    if (document.model_sizing) {
      for (const auto& [column, value] : model_sizing_fields(*document.model_sizing, *document.design))
        out += padded_right(column.label, width + 2) + padded_left(fixed(put_out(column, value, unit), column.decimals), 10) +
               " " + unit_of(column, unit) + "\n";
    }
    if (!built.empty()) out += "\n";
    for (const auto& [label, value] : built) out += padded_right(label, width + 2) + value + "\n";
  }
  // Only the headers are written here; the values come later from DocumentStream::row, which
  // builds its cells from the same document and so in the same order.
  if (document.has_rows) {
    if (!out.empty()) out += "\n";
    const std::vector<RowCell> cells = row_cells(document);
    std::string labels, units;
    for (const RowCell& cell : cells) {
      labels += padded_left(cell.column.label, kRowColumnWidth);
      units += padded_left("(" + unit_of(cell.column, unit) + ")", kRowColumnWidth);
    }
    out += group_line(cells, kRowColumnWidth) + labels + "\n" + units + "\n";
  }
  return out;
}

std::string text_tail(const Document& document) {
  std::string out;
  if (document.pattern) {
    const PatternTable& pattern = *document.pattern;
    // The blank line separates the pattern from what came before; a document with only a pattern
    // starts directly with its heading.
    if (document.design || document.has_rows) out += "\n";
    const auto width_text = [](std::optional<float> width) { return width ? fixed(*width, 2) + " deg" : std::string("not reached"); };
    const auto widths_text = [&](std::optional<float> e3, std::optional<float> h3, std::optional<float> e10,
                                 std::optional<float> h10) {
      return "E 3 dB " + width_text(e3) + ", H 3 dB " + width_text(h3) + ", E 10 dB " + width_text(e10) + ", H 10 dB " +
             width_text(h10);
    };
    // Keeps "none" as none, unlike single(): as NaN it would pass width_text's test and print a
    // bare " deg" instead of "not reached".
    const auto optional_single = [](std::optional<double> value) {
      return value ? std::optional(static_cast<float>(*value)) : std::nullopt;
    };
    // The factor is mentioned only when the classical cuts are shown, even if the pattern has it
    // set.
    out += "Pattern at " + fixed(pattern.frequency_ghz, 4) + " GHz" +
           (pattern.obliquity && pattern.classical ? ", with the obliquity factor" : "");
    if (pattern.classical) {
      out += "; boresight gain " + fixed(pattern.gain_dbi, 2) + " dBi\n";
      out += "Beamwidths: " +
             widths_text(pattern.e_widths.at_3db_deg, pattern.h_widths.at_3db_deg, pattern.e_widths.at_10db_deg,
                         pattern.h_widths.at_10db_deg) +
             "\n";
    } else {
      out += "\n";
    }
    for (const ModelCuts& cuts : pattern.models) {
      const ModelResponse& r = cuts.response;
      out += std::string(gain_model_name(cuts.model)) + " model: ";
      // A directivity that is not finite marks a model that gave no result, so its beamwidths are
      // skipped as well. Its columns still stand in the table below.
      if (!std::isfinite(r.directivity_dbi)) {
        out += "no value\n";
        continue;
      }
      out += "boresight gain " + fixed(static_cast<float>(r.directivity_dbi), 2) + " dBi; beamwidths: " +
             widths_text(optional_single(r.e_3db_deg), optional_single(r.h_3db_deg), optional_single(r.e_10db_deg),
                         optional_single(r.h_10db_deg)) +
             "\n";
    }
    out += "\n";
    constexpr size_t kColumnWidth = 10;
    const std::vector<PatternCell> cells = pattern_cells(pattern);
    std::string labels, units;
    for (const PatternCell& cell : cells) {
      labels += padded_left(cell.column.label, kColumnWidth);
      // Reads the unit directly and the values below skip put_out, because no pattern column is a
      // length. Adding one would need the conversion used for the rows.
      units += padded_left("(" + cell.column.unit + ")", kColumnWidth);
    }
    out += group_line(cells, kColumnWidth) + labels + "\n" + units + "\n";
    for (size_t i = 0; i < pattern.e_plane.size(); ++i) {
      for (const PatternCell& cell : cells) out += padded_left(fixed(cell.value(i), cell.column.decimals), kColumnWidth);
      out += "\n";
    }
  }
  out += findings_text(document.findings);
  return out;
}

// CSV holds a single table, so the first that applies wins: the pattern with all its points, then
// the design as one line if no rows follow, else the header for the rows. A design that comes with
// rows or a pattern is therefore not written in CSV.
std::string csv_head(const Document& document) {
  const LengthUnit& unit = document.unit;
  std::string out;
  if (document.pattern) {
    const std::vector<PatternCell> cells = pattern_cells(*document.pattern);
    std::vector<std::string> header;
    for (const PatternCell& cell : cells) header.push_back(csv_header(cell.column, unit));
    out += csv_line(header);
    for (size_t i = 0; i < document.pattern->e_plane.size(); ++i) {
      std::vector<std::string> values;
      for (const PatternCell& cell : cells) values.push_back(shortest_text(cell.value(i)));
      out += csv_line(values);
    }
    return out;
  }
  if (!document.has_rows && document.design) {
    // Filled in step, one value for each header, so an optional field must be added to both or the
    // columns shift.
    std::vector<std::string> header, values;
    for (const DesignField& field : kDesignFields) {
      header.push_back(csv_header(field.column, unit));
      values.push_back(shortest_text(from_inches(field.value(*document.design), unit)));
    }
    header.push_back(csv_header(kGainField, unit));
    values.push_back(shortest_text(document.gain_db));
    if (document.model_sizing) {
      for (const auto& [column, value] : model_sizing_fields(*document.model_sizing, *document.design)) {
        header.push_back(csv_header(column, unit));
        values.push_back(shortest_text(put_out(column, value, unit)));
      }
    }
    return csv_line(header) + csv_line(values);
  }
  // Reached when rows follow or when there is no design either; in the second case the header
  // stands alone.
  std::vector<std::string> header;
  for (const RowCell& cell : row_cells(document)) header.push_back(csv_header(cell.column, unit));
  return csv_line(header);
}

}  // namespace

std::string shortest_text(float value) { return std::isfinite(value) ? shortest_text_of(value) : std::string(); }

// Puts the null into the JSON tree itself, so code that inspects the tree sees it before anything
// is written.
Json exact(float value) {
  if (!std::isfinite(value)) return nullptr;
  return value;
}

std::string DocumentStream::head() const {
  switch (format_) {
    case Format::text:
      return text_head(document_);
    case Format::json: {
      std::string out = "{\n";
      // A comma can follow each member without exception, because "rows" comes after the last of
      // them.
      for (const std::string& member : json_members(json_head(document_), 2)) out += member + ",\n";
      // The bracket is left open with no newline, so that a document without rows can close it on
      // the same line as "rows": [].
      return out + "  \"rows\": [";
    }
    case Format::csv:
      return csv_head(document_);
  }
  return {};
}

// Meant for documents with has_rows set: otherwise the text head has no column headers, and the
// CSV head may hold the design's or the pattern's table, whose columns do not match these.
std::string DocumentStream::row(const ResponseRow& row, const std::vector<ModelResponse>& models) {
  const LengthUnit& unit = document_.unit;
  const std::vector<RowCell> cells = row_cells(document_);
  const auto value = [&](const RowCell& cell) { return put_out(cell.column, cell.value(row, models), unit); };
  // Counted before the row is written, so the first row sees 1; tail() later uses the count to
  // decide how to close the array.
  ++rows_;
  switch (format_) {
    case Format::text: {
      std::string out;
      for (const RowCell& cell : cells) out += padded_left(fixed(value(cell), cell.column.decimals), kRowColumnWidth);
      return out + "\n";
    }
    case Format::json: {
      Json entry;
      for (const RowCell& cell : cells) entry[csv_header(cell.column, unit)] = exact(value(cell));
      // The separator goes before the row because it is not known here whether another follows.
      // The 4 spaces match the indent passed to write_json, which puts the closing brace under the
      // opening one.
      std::string out = rows_ == 1 ? "\n    " : ",\n    ";
      write_json(entry, 4, out);
      return out;
    }
    case Format::csv: {
      std::vector<std::string> values;
      for (const RowCell& cell : cells) values.push_back(shortest_text(value(cell)));
      return csv_line(values);
    }
  }
  return {};
}

std::string DocumentStream::tail() const {
  switch (format_) {
    case Format::text:
      return text_tail(document_);
    case Format::json: {
      // Without rows the bracket closes directly after the opening one; otherwise it goes on its
      // own line under "rows".
      std::string out = rows_ == 0 ? "]" : "\n  ]";
      // Here the comma leads, since "rows" always comes before these members and nothing follows
      // the last.
      for (const std::string& member : json_members(json_tail(document_), 2)) out += ",\n" + member;
      return out + "\n}\n";
    }
    case Format::csv:
      // The findings have no place in the CSV text, so a caller that wants them seen has to put
      // out findings_for_stderr itself.
      return "";
  }
  return {};
}

// With no row() in between, JSON gets an empty "rows" array, and a document that has has_rows set
// would show row headers with no values under them.
std::string render(const Document& document, Format format) {
  DocumentStream stream(document, format);
  return stream.head() + stream.tail();
}

std::string findings_text(const std::vector<Finding>& findings) {
  // Returns before the leading blank line is added, so text without findings does not end in an
  // empty line.
  if (findings.empty()) return "";
  std::string out = "\n";
  for (const Finding& finding : findings)
    out += std::string(severity_name(finding.severity)) + ": " + finding.message + "\n";
  return out;
}

std::string findings_for_stderr(const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& finding : findings)
    out += "kalven-kit: " + std::string(severity_name(finding.severity)) + ": " + finding.message + "\n";
  return out;
}

}  // namespace kalven::kit
