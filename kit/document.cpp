#include "kit/document.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

namespace kalven::kit {
namespace {

// One quantity of the design or one column of the rows.
struct Column {
  std::string_view label;     // text header
  std::string_view key;       // JSON key and, with the unit, CSV header
  bool is_length;             // put out in the document's length unit
  std::string_view unit;      // for other quantities
  int decimals;               // text form
};

struct DesignField {
  Column column;
  std::function<float(const HornDesign&)> value;  // lengths in inches
};

const std::array<DesignField, 7> kDesignFields = {{
    {{"Aperture width A", "aperture_width", true, "", 3}, [](const HornDesign& d) { return d.horn.width; }},
    {{"Aperture height B", "aperture_height", true, "", 3}, [](const HornDesign& d) { return d.horn.height; }},
    {{"Axial length L", "axial_length", true, "", 3}, [](const HornDesign& d) { return d.axial_length; }},
    {{"H-plane slant radius lH", "h_slant_radius", true, "", 3}, [](const HornDesign& d) { return d.horn.h_radius; }},
    {{"E-plane slant radius lE", "e_slant_radius", true, "", 3}, [](const HornDesign& d) { return d.horn.e_radius; }},
    {{"H-plane sidewall centre length", "h_sidewall_length", true, "", 3}, [](const HornDesign& d) { return d.h_sidewall; }},
    {{"E-plane sidewall centre length", "e_sidewall_length", true, "", 3}, [](const HornDesign& d) { return d.e_sidewall; }},
}};

const Column kGainField{"Gain reached", "gain", false, "dB", 2};

struct RowColumn {
  Column column;
  std::function<float(const ResponseRow&)> value;  // lengths in inches
};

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

struct PatternColumn {
  Column column;
  std::function<float(const PatternTable&, size_t)> value;
};

const std::array<PatternColumn, 5> kPatternColumns = {{
    {{"Angle", "angle", false, "deg", 1}, [](const PatternTable& p, size_t i) { return p.e_plane[i].angle_deg; }},
    {{"E plane", "e", false, "dB", 2}, [](const PatternTable& p, size_t i) { return p.e_plane[i].relative_db; }},
    {{"E plane", "e", false, "dBi", 2}, [](const PatternTable& p, size_t i) { return p.e_plane[i].gain_dbi; }},
    {{"H plane", "h", false, "dB", 2}, [](const PatternTable& p, size_t i) { return p.h_plane[i].relative_db; }},
    {{"H plane", "h", false, "dBi", 2}, [](const PatternTable& p, size_t i) { return p.h_plane[i].gain_dbi; }},
}};

// Beamwidths of the cuts: name, value (none where the level is not reached).
std::vector<std::pair<std::string, std::optional<float>>> pattern_widths(const PatternTable& pattern) {
  return {{"e_3db_beamwidth_deg", pattern.e_widths.at_3db_deg},
          {"h_3db_beamwidth_deg", pattern.h_widths.at_3db_deg},
          {"e_10db_beamwidth_deg", pattern.e_widths.at_10db_deg},
          {"h_10db_beamwidth_deg", pattern.h_widths.at_10db_deg}};
}

std::string unit_of(const Column& column, const LengthUnit& unit) {
  return std::string(column.is_length ? unit.name : column.unit);
}

float put_out(const Column& column, float value, const LengthUnit& unit) {
  return column.is_length ? from_inches(value, unit) : value;
}

// A cell of the text form: the value at `decimals`, or blank when it could not be computed.
std::string fixed(float value, int decimals) {
  if (!std::isfinite(value)) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  return text;
}

std::string padded_left(std::string text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string padded_right(std::string text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string csv_header(const Column& column, const LengthUnit& unit) {
  return std::string(column.key) + "_" + unit_of(column, unit);
}

std::string csv_line(const std::vector<std::string>& cells) {
  std::string out;
  for (size_t i = 0; i < cells.size(); ++i) out += (i == 0 ? "" : ",") + cells[i];
  return out + "\n";
}

constexpr size_t kRowColumnWidth = 12;

// JSON as nlohmann's dump(2) lays it out, with every float written as
// shortest_text writes it (and ".0" after an integral one, so that it reads
// as a real).
void write_json(const Json& value, size_t indent, std::string& out);

std::string json_number(float value) {
  if (!std::isfinite(value)) return "null";
  std::string text = shortest_text(value);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// The members of an object, each "key": value, at `indent`.
std::vector<std::string> json_members(const Json& object, size_t indent) {
  std::vector<std::string> members;
  for (const auto& [key, value] : object.items()) {
    std::string member = std::string(indent, ' ') + Json(key).dump() + ": ";
    write_json(value, indent, member);
    members.push_back(std::move(member));
  }
  return members;
}

void write_json(const Json& value, size_t indent, std::string& out) {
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
    out += value.dump();
  }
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
    design[csv_header(kGainField, unit)] = exact(document.gain_db);
    json["design"] = design;
  } else {
    json["design"] = nullptr;
  }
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
    table["gain_dBi"] = exact(pattern.gain_dbi);
    for (const auto& [name, width] : pattern_widths(pattern))
      table["beamwidths"][name] = width ? exact(*width) : Json(nullptr);
    table["points"] = Json::array();
    for (size_t i = 0; i < pattern.e_plane.size(); ++i) {
      Json point;
      for (const PatternColumn& column : kPatternColumns)
        point[csv_header(column.column, unit)] = exact(column.value(pattern, i));
      table["points"].push_back(point);
    }
    json["pattern"] = table;
  }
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
    size_t width = kGainField.label.size();
    for (const DesignField& field : kDesignFields) width = std::max(width, field.column.label.size());
    for (const DesignField& field : kDesignFields)
      out += padded_right(std::string(field.column.label), width + 2) +
             padded_left(fixed(from_inches(field.value(*document.design), unit), field.column.decimals), 10) + " " +
             std::string(unit.name) + "\n";
    out += padded_right(std::string(kGainField.label), width + 2) +
           padded_left(fixed(document.gain_db, kGainField.decimals), 10) + " dB\n";
  }
  if (document.has_rows) {
    if (!out.empty()) out += "\n";
    std::string labels, units;
    for (const RowColumn& column : kRowColumns) {
      labels += padded_left(std::string(column.column.label), kRowColumnWidth);
      units += padded_left("(" + unit_of(column.column, unit) + ")", kRowColumnWidth);
    }
    out += labels + "\n" + units + "\n";
  }
  return out;
}

std::string text_tail(const Document& document) {
  std::string out;
  if (document.pattern) {
    const PatternTable& pattern = *document.pattern;
    if (document.design || document.has_rows) out += "\n";
    out += "Pattern at " + fixed(pattern.frequency_ghz, 4) + " GHz" +
           (pattern.obliquity ? ", with the obliquity factor" : "") + "; boresight gain " +
           fixed(pattern.gain_dbi, 2) + " dBi\n";
    const auto width_text = [](std::optional<float> width) { return width ? fixed(*width, 2) + " deg" : std::string("not reached"); };
    out += "Beamwidths: E 3 dB " + width_text(pattern.e_widths.at_3db_deg) + ", H 3 dB " +
           width_text(pattern.h_widths.at_3db_deg) + ", E 10 dB " + width_text(pattern.e_widths.at_10db_deg) +
           ", H 10 dB " + width_text(pattern.h_widths.at_10db_deg) + "\n\n";
    constexpr size_t kColumnWidth = 10;
    std::string labels, units;
    for (const PatternColumn& column : kPatternColumns) {
      labels += padded_left(std::string(column.column.label), kColumnWidth);
      units += padded_left("(" + std::string(column.column.unit) + ")", kColumnWidth);
    }
    out += labels + "\n" + units + "\n";
    for (size_t i = 0; i < pattern.e_plane.size(); ++i) {
      for (const PatternColumn& column : kPatternColumns)
        out += padded_left(fixed(column.value(pattern, i), column.column.decimals), kColumnWidth);
      out += "\n";
    }
  }
  out += findings_text(document.findings);
  return out;
}

std::string csv_head(const Document& document) {
  const LengthUnit& unit = document.unit;
  std::string out;
  if (document.pattern) {
    std::vector<std::string> header;
    for (const PatternColumn& column : kPatternColumns) header.push_back(csv_header(column.column, unit));
    out += csv_line(header);
    for (size_t i = 0; i < document.pattern->e_plane.size(); ++i) {
      std::vector<std::string> cells;
      for (const PatternColumn& column : kPatternColumns) cells.push_back(shortest_text(column.value(*document.pattern, i)));
      out += csv_line(cells);
    }
    return out;
  }
  if (!document.has_rows && document.design) {
    std::vector<std::string> header, values;
    for (const DesignField& field : kDesignFields) {
      header.push_back(csv_header(field.column, unit));
      values.push_back(shortest_text(from_inches(field.value(*document.design), unit)));
    }
    header.push_back(csv_header(kGainField, unit));
    values.push_back(shortest_text(document.gain_db));
    return csv_line(header) + csv_line(values);
  }
  std::vector<std::string> header;
  for (const RowColumn& column : kRowColumns) header.push_back(csv_header(column.column, unit));
  return csv_line(header);
}

}  // namespace

std::string shortest_text(float value) { return std::isfinite(value) ? shortest_text_of(value) : std::string(); }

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
      for (const std::string& member : json_members(json_head(document_), 2)) out += member + ",\n";
      return out + "  \"rows\": [";
    }
    case Format::csv:
      return csv_head(document_);
  }
  return {};
}

std::string DocumentStream::row(const ResponseRow& row) {
  const LengthUnit& unit = document_.unit;
  ++rows_;
  switch (format_) {
    case Format::text: {
      std::string out;
      for (const RowColumn& column : kRowColumns)
        out += padded_left(fixed(put_out(column.column, column.value(row), unit), column.column.decimals),
                           kRowColumnWidth);
      return out + "\n";
    }
    case Format::json: {
      Json entry;
      for (const RowColumn& column : kRowColumns)
        entry[csv_header(column.column, unit)] = exact(put_out(column.column, column.value(row), unit));
      std::string out = rows_ == 1 ? "\n    " : ",\n    ";
      write_json(entry, 4, out);
      return out;
    }
    case Format::csv: {
      std::vector<std::string> cells;
      for (const RowColumn& column : kRowColumns)
        cells.push_back(shortest_text(put_out(column.column, column.value(row), unit)));
      return csv_line(cells);
    }
  }
  return {};
}

std::string DocumentStream::tail() const {
  switch (format_) {
    case Format::text:
      return text_tail(document_);
    case Format::json: {
      std::string out = rows_ == 0 ? "]" : "\n  ]";
      for (const std::string& member : json_members(json_tail(document_), 2)) out += ",\n" + member;
      return out + "\n}\n";
    }
    case Format::csv:
      return "";
  }
  return {};
}

std::string render(const Document& document, Format format) {
  DocumentStream stream(document, format);
  return stream.head() + stream.tail();
}

std::string findings_text(const std::vector<Finding>& findings) {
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
