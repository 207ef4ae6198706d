#include "kit/document.h"

#include <array>
#include <charconv>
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
  bool is_length;             // put out in the document's length unit
  std::string unit;           // for other quantities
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

// The fields of a horn sized for a gain model, after the gain reached: the
// model's gain, the horn the classical sizing gives for the goal, and what
// the model's gain costs in size. Lengths in inches.
std::vector<std::pair<Column, float>> model_sizing_fields(const ModelSizingNote& note, const HornDesign& design) {
  const std::string name(gain_model_name(note.model));
  const HornDesign& classical = note.classical_design;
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

// A column of the rows as put out, with the model whose set it belongs to
// ("" for the frequency, and for every column when no model was chosen).
struct Cell {
  Column column;
  std::function<float(size_t)> value;  // at row or angle i; lengths in inches
  std::string group;
};

// One model's column set: directivity and the four beamwidths; none as NaN.
const std::array<std::pair<Column, std::function<std::optional<double>(const ModelResponse&)>>, 5> kModelColumns = {{
    {{"Gain", "gain", false, "dB", 2}, [](const ModelResponse& r) { return std::optional(r.directivity_dbi); }},
    {{"E 3dB", "e_3db_beamwidth", false, "deg", 2}, [](const ModelResponse& r) { return r.e_3db_deg; }},
    {{"H 3dB", "h_3db_beamwidth", false, "deg", 2}, [](const ModelResponse& r) { return r.h_3db_deg; }},
    {{"E 10dB", "e_10db_beamwidth", false, "deg", 2}, [](const ModelResponse& r) { return r.e_10db_deg; }},
    {{"H 10dB", "h_10db_beamwidth", false, "deg", 2}, [](const ModelResponse& r) { return r.h_10db_deg; }},
}};

float single(std::optional<double> value) {
  return value ? static_cast<float>(*value) : std::numeric_limits<float>::quiet_NaN();
}

Column named_by(const Column& column, GainModel model) {
  Column named = column;
  named.key = std::string(gain_model_name(model)) + "_" + column.key;
  return named;
}

bool grouped(const Document& document) { return !document.classical_rows || !document.model_rows.empty(); }

// The columns of a document's rows: the frequency, the classical set unless
// left out, then each further model's set.
std::vector<Cell> row_cells(const Document& document) {
  const std::string classical = grouped(document) ? std::string(gain_model_name(GainModel::classical)) : "";
  std::vector<Cell> cells;
  for (size_t c = 0; c < kRowColumns.size(); ++c) {
    if (c > 0 && !document.classical_rows) break;
    const RowColumn& column = kRowColumns[c];
    cells.push_back({column.column, [&document, &column](size_t i) { return column.value(document.rows[i]); },
                     c == 0 ? "" : classical});
  }
  for (const ModelRows& set : document.model_rows) {
    for (const auto& [column, value] : kModelColumns)
      cells.push_back({named_by(column, set.model),
                       [&set, &value](size_t i) { return single(value(set.responses[i])); },
                       std::string(gain_model_name(set.model))});
  }
  return cells;
}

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

// The columns of a pattern: the angle, the classical cuts unless left out,
// then each further model's.
std::vector<Cell> pattern_cells(const PatternTable& pattern) {
  const bool grouped = !pattern.classical || !pattern.models.empty();
  const std::string classical = grouped ? std::string(gain_model_name(GainModel::classical)) : "";
  std::vector<Cell> cells;
  for (size_t c = 0; c < kPatternColumns.size(); ++c) {
    if (c > 0 && !pattern.classical) break;
    const PatternColumn& column = kPatternColumns[c];
    cells.push_back({column.column, [&pattern, &column](size_t i) { return column.value(pattern, i); },
                     c == 0 ? "" : classical});
  }
  for (const ModelCuts& cuts : pattern.models) {
    const std::string name(gain_model_name(cuts.model));
    for (size_t c = 1; c < kPatternColumns.size(); ++c) {
      const bool e_plane = c < 3;
      const bool relative = c % 2 == 1;
      cells.push_back({named_by(kPatternColumns[c].column, cuts.model),
                       [&cuts, e_plane, relative](size_t i) {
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

std::string fixed(float value, int decimals) {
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

// The group line over the column headers: each model's name over the first
// column of its set; none when no group is named.
std::string group_line(const std::vector<Cell>& cells, size_t column_width) {
  std::string line;
  for (size_t c = 0; c < cells.size(); ++c) {
    const bool first = !cells[c].group.empty() && (c == 0 || cells[c - 1].group != cells[c].group);
    line += padded_left(first ? cells[c].group : "", column_width);
  }
  return line.find_first_not_of(' ') == std::string::npos ? "" : line + "\n";
}

std::string render_text(const Document& document) {
  std::string out;
  const LengthUnit& unit = document.unit;
  if (document.design) {
    size_t width = kGainField.label.size();
    for (const DesignField& field : kDesignFields) width = std::max(width, field.column.label.size());
    if (document.model_sizing) {
      for (const auto& field : model_sizing_fields(*document.model_sizing, *document.design))
        width = std::max(width, field.first.label.size());
    }
    for (const DesignField& field : kDesignFields)
      out += padded_right(std::string(field.column.label), width + 2) +
             padded_left(fixed(from_inches(field.value(*document.design), unit), field.column.decimals), 10) + " " +
             std::string(unit.name) + "\n";
    out += padded_right(std::string(kGainField.label), width + 2) +
           padded_left(fixed(document.gain_db, kGainField.decimals), 10) + " dB\n";
    if (document.model_sizing) {
      for (const auto& [column, value] : model_sizing_fields(*document.model_sizing, *document.design))
        out += padded_right(column.label, width + 2) + padded_left(fixed(put_out(column, value, unit), column.decimals), 10) +
               " " + unit_of(column, unit) + "\n";
    }
  }
  if (!document.rows.empty()) {
    if (!out.empty()) out += "\n";
    constexpr size_t kColumnWidth = 12;
    const std::vector<Cell> cells = row_cells(document);
    std::string labels, units;
    for (const Cell& cell : cells) {
      labels += padded_left(cell.column.label, kColumnWidth);
      units += padded_left("(" + unit_of(cell.column, unit) + ")", kColumnWidth);
    }
    out += group_line(cells, kColumnWidth) + labels + "\n" + units + "\n";
    for (size_t i = 0; i < document.rows.size(); ++i) {
      for (const Cell& cell : cells)
        out += padded_left(fixed(put_out(cell.column, cell.value(i), unit), cell.column.decimals), kColumnWidth);
      out += "\n";
    }
  }
  if (document.pattern) {
    const PatternTable& pattern = *document.pattern;
    if (!out.empty()) out += "\n";
    const auto width_text = [](std::optional<float> width) { return width ? fixed(*width, 2) + " deg" : std::string("not reached"); };
    const auto widths_text = [&](std::optional<float> e3, std::optional<float> h3, std::optional<float> e10,
                                 std::optional<float> h10) {
      return "E 3 dB " + width_text(e3) + ", H 3 dB " + width_text(h3) + ", E 10 dB " + width_text(e10) + ", H 10 dB " +
             width_text(h10);
    };
    const auto optional_single = [](std::optional<double> value) {
      return value ? std::optional(static_cast<float>(*value)) : std::nullopt;
    };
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
      out += std::string(gain_model_name(cuts.model)) + " model: boresight gain " +
             fixed(static_cast<float>(r.directivity_dbi), 2) + " dBi; beamwidths: " +
             widths_text(optional_single(r.e_3db_deg), optional_single(r.h_3db_deg), optional_single(r.e_10db_deg),
                         optional_single(r.h_10db_deg)) +
             "\n";
    }
    out += "\n";
    constexpr size_t kColumnWidth = 10;
    const std::vector<Cell> cells = pattern_cells(pattern);
    std::string labels, units;
    for (const Cell& cell : cells) {
      labels += padded_left(cell.column.label, kColumnWidth);
      units += padded_left("(" + cell.column.unit + ")", kColumnWidth);
    }
    out += group_line(cells, kColumnWidth) + labels + "\n" + units + "\n";
    for (size_t i = 0; i < pattern.e_plane.size(); ++i) {
      for (const Cell& cell : cells) out += padded_left(fixed(cell.value(i), cell.column.decimals), kColumnWidth);
      out += "\n";
    }
  }
  if (!document.findings.empty()) {
    out += "\n";
    for (const Finding& finding : document.findings)
      out += std::string(severity_name(finding.severity)) + ": " + finding.message + "\n";
  }
  return out;
}

std::string render_json(const Document& document) {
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
    if (document.model_sizing) {
      design["model"] = gain_model_name(document.model_sizing->model);
      for (const auto& [column, value] : model_sizing_fields(*document.model_sizing, *document.design))
        design[csv_header(column, unit)] = exact(put_out(column, value, unit));
    }
    json["design"] = design;
  } else {
    json["design"] = nullptr;
  }
  json["rows"] = Json::array();
  const std::vector<Cell> cells = row_cells(document);
  for (size_t i = 0; i < document.rows.size(); ++i) {
    Json entry;
    for (const Cell& cell : cells) entry[csv_header(cell.column, unit)] = exact(put_out(cell.column, cell.value(i), unit));
    json["rows"].push_back(entry);
  }
  if (document.pattern) {
    const PatternTable& pattern = *document.pattern;
    Json table;
    table["frequency_GHz"] = exact(pattern.frequency_ghz);
    table["obliquity"] = pattern.obliquity;
    if (pattern.classical) {
      table["gain_dBi"] = exact(pattern.gain_dbi);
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
    const std::vector<Cell> cells = pattern_cells(pattern);
    for (size_t i = 0; i < pattern.e_plane.size(); ++i) {
      Json point;
      for (const Cell& cell : cells) point[csv_header(cell.column, unit)] = exact(cell.value(i));
      table["points"].push_back(point);
    }
    json["pattern"] = table;
  }
  json["warnings"] = Json::array();
  for (const Finding& finding : document.findings)
    json["warnings"].push_back(
        {{"severity", severity_name(finding.severity)}, {"code", finding.code}, {"message", finding.message}});
  return json.dump(2) + "\n";
}

std::string render_csv(const Document& document) {
  const LengthUnit& unit = document.unit;
  std::string out;
  const auto line = [&out](const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) out += (i == 0 ? "" : ",") + cells[i];
    out += "\n";
  };
  if (document.pattern) {
    const std::vector<Cell> cells = pattern_cells(*document.pattern);
    std::vector<std::string> header;
    for (const Cell& cell : cells) header.push_back(csv_header(cell.column, unit));
    line(header);
    for (size_t i = 0; i < document.pattern->e_plane.size(); ++i) {
      std::vector<std::string> values;
      for (const Cell& cell : cells) values.push_back(shortest_text(cell.value(i)));
      line(values);
    }
    return out;
  }
  if (document.rows.empty() && document.design) {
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
    line(header);
    line(values);
    return out;
  }
  const std::vector<Cell> cells = row_cells(document);
  std::vector<std::string> header;
  for (const Cell& cell : cells) header.push_back(csv_header(cell.column, unit));
  line(header);
  for (size_t i = 0; i < document.rows.size(); ++i) {
    std::vector<std::string> values;
    for (const Cell& cell : cells) values.push_back(shortest_text(put_out(cell.column, cell.value(i), unit)));
    line(values);
  }
  return out;
}

}  // namespace

std::string shortest_text(float value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc{} ? std::string(text, end) : std::string("nan");
}

Json exact(float value) {
  if (!std::isfinite(value)) return nullptr;
  return value;
}

std::string render(const Document& document, Format format) {
  switch (format) {
    case Format::text:
      return render_text(document);
    case Format::json:
      return render_json(document);
    case Format::csv:
      return render_csv(document);
  }
  return {};
}

std::string findings_for_stderr(const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& finding : findings)
    out += "kalven-kit: " + std::string(severity_name(finding.severity)) + ": " + finding.message + "\n";
  return out;
}

}  // namespace kalven::kit
