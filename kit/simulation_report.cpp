#include "kit/simulation_report.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "kit/document.h"
#include "kit/partial_response.h"

namespace kalven::kit {
namespace {

using simulation::FullWaveFrequency;

std::string signed_fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%+.*f", decimals, value);
  return text;
}

std::optional<double> finite(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

ComparedSet compared_set(GainModel model, const FullWaveFrequency& f, const ModelResponse& r) {
  return {model,
          {f.directivity_dbi, finite(r.directivity_dbi)},
          {f.e_plane.at_3db_deg, r.e_3db_deg},
          {f.e_plane.at_10db_deg, r.e_10db_deg},
          {f.h_plane.at_3db_deg, r.h_3db_deg},
          {f.h_plane.at_10db_deg, r.h_10db_deg}};
}

std::string cell(const std::optional<double>& value, int decimals, bool sign, int width) {
  std::string text = value ? (sign ? signed_fixed(*value, decimals) : fixed_text(*value, decimals)) : "-";
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

std::string padded_right(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string mesh_summary(const simulation::SimulationResult& result) {
  const simulation::MeshDensity density = simulation::mesh_density(result.level);
  return std::string(simulation::mesh_level_name(result.level)) + " (" + fixed_text(density.cells_per_wavelength, 0) +
         " cells per wavelength, " + fixed_text(density.wall_cells_per_wavelength, 0) +
         " across the E-plane walls), " + std::to_string(result.cells) + " cells";
}

// How a model's figures are labelled: "model" in the default layout, else its name.
std::string model_label(const SimulationReport& report, GainModel model) {
  return report.named ? std::string(gain_model_name(model)) : "model";
}

std::string model_list(const SimulationReport& report) {
  std::string names;
  const std::vector<GainModel>& models = report.models;
  for (size_t m = 0; m < models.size(); ++m)
    names += (m == 0 ? "" : m + 1 == models.size() ? " and " : ", ") + std::string(gain_model_name(models[m]));
  return names;
}

std::string directivity_table(const SimulationReport& report) {
  constexpr int kDiffWidth = 9;
  std::vector<int> widths;
  int sets_width = 0;
  for (const GainModel model : report.models) {
    widths.push_back(std::max(kDiffWidth, static_cast<int>(model_label(report, model).size()) + 2));
    sets_width += widths.back() + kDiffWidth;
  }
  std::ostringstream out;
  out << padded_right("    GHz  |S11| dB   directivity dBi on boresight", static_cast<size_t>(sets_width) + 34)
      << "realized gain dBi\n"
      << std::string(16, ' ') << "    openEMS";
  for (size_t m = 0; m < widths.size(); ++m) {
    const std::string label = model_label(report, report.models[m]);
    out << std::string(static_cast<size_t>(widths[m]) - label.size(), ' ') << label << "     diff";
  }
  out << "         openEMS\n";
  for (const ComparedRow& row : report.rows) {
    const FullWaveFrequency& f = *row.full_wave;
    out << cell(f.frequency_ghz, 3, false, 7) << cell(f.s11_db, 1, false, 9) << cell(f.directivity_dbi, 2, false, 11);
    for (size_t m = 0; m < widths.size(); ++m) {
      const Compared& c = row.sets[m].directivity;
      out << cell(c.model, 2, false, widths[m]) << cell(c.difference(), 2, true, kDiffWidth);
    }
    out << cell(f.realized_gain_dbi, 2, false, 16) << '\n';
  }
  return out.str();
}

std::string beamwidth_table(const SimulationReport& report, size_t set) {
  std::ostringstream out;
  if (report.named) out << "Beamwidths against the " << gain_model_name(report.models[set]) << " model\n";
  out << "    GHz    E-plane 3 dB deg      E-plane 10 dB deg     H-plane 3 dB deg      H-plane 10 dB deg\n"
      << "         openEMS model  diff    openEMS model  diff    openEMS model  diff    openEMS model  diff\n";
  for (const ComparedRow& row : report.rows) {
    const ComparedSet& s = row.sets[set];
    out << cell(row.full_wave->frequency_ghz, 3, false, 7);
    const char* gap = "";
    for (const Compared* c : {&s.e_3db, &s.e_10db, &s.h_3db, &s.h_10db}) {
      out << gap << cell(c->full_wave, 1, false, 9) << cell(c->model, 1, false, 6) << cell(c->difference(), 1, true, 6);
      gap = "  ";
    }
    out << '\n';
  }
  return out.str();
}

// The full-wave value of a figure, the same in every model's set.
std::optional<double> full_wave_figure(const ComparedRow& row, Compared ComparedSet::*figure) {
  return (row.sets.front().*figure).full_wave;
}

Json optional_json(const std::optional<double>& value) {
  return value ? Json(static_cast<float>(*value)) : Json(nullptr);
}

// A figure: {"openems", "model", "difference"} in the default layout, else
// {"openems", "<model>", "<model>_difference", ...}.
Json compared_json(const SimulationReport& report, const ComparedRow& row, Compared ComparedSet::*figure) {
  Json json{{"openems", optional_json(full_wave_figure(row, figure))}};
  for (const ComparedSet& set : row.sets) {
    const std::string label = model_label(report, set.model);
    const Compared& c = set.*figure;
    json[label] = optional_json(c.model);
    json[report.named ? label + "_difference" : "difference"] = optional_json(c.difference());
  }
  return json;
}

Json cut_json(const std::vector<simulation::CutSample>& cut) {
  Json samples = Json::array();
  for (const simulation::CutSample& s : cut) {
    samples.push_back(Json::array({static_cast<float>(s.angle_deg), static_cast<float>(s.relative_db)}));
  }
  return samples;
}

std::string csv_number(const std::optional<double>& value) {
  return value ? shortest_text(static_cast<float>(*value)) : "";
}

struct CsvFigure {
  std::string name;  // the full-wave column
  Compared ComparedSet::*figure;
};

}  // namespace

std::string fixed_text(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string duration_text(double seconds) {
  const long whole = std::lround(seconds);
  if (whole < 60) return std::to_string(whole) + " s";
  return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

std::optional<double> Compared::difference() const {
  if (!full_wave || !model) return std::nullopt;
  return *full_wave - *model;
}

SimulationReport simulation_report(const simulation::SimulationResult& result, const Horn& horn,
                                   const ModelChoice& models, std::vector<Finding> findings) {
  SimulationReport report{&result, {}, {}, models.models != classical_only().models, std::move(findings)};
  if (models.has(GainModel::classical)) report.models.push_back(GainModel::classical);
  for (const GainModel other : models.others()) report.models.push_back(other);
  ResponseFailures failures;
  for (const FullWaveFrequency& f : result.frequencies) {
    ComparedRow row{&f, {}};
    if (models.has(GainModel::classical))
      row.sets.push_back(compared_set(GainModel::classical, f, classical_aperture_response(static_cast<float>(f.frequency_ghz), horn)));
    for (const GainModel other : models.others()) {
      const float frequency = static_cast<float>(f.frequency_ghz);
      row.sets.push_back(
          compared_set(other, f, partial_model_response(other, frequency, horn, models.settings, failures)));
    }
    report.rows.push_back(std::move(row));
  }
  for (Finding& finding : failures.findings()) add_finding(report.findings, std::move(finding));
  return report;
}

std::string simulation_text(const SimulationReport& report) {
  const simulation::SimulationResult& result = *report.result;
  std::ostringstream out;
  out << "Full-wave check with openEMS against the "
      << (report.named ? model_list(report) + " model" + (report.models.size() > 1 ? "s" : "")
                       : std::string("aperture model"))
      << "\nMesh " << mesh_summary(result) << "; solver " << duration_text(result.solver_seconds) << ", far field "
      << duration_text(result.transform_seconds) << "\n\n"
      << directivity_table(report);
  for (size_t set = 0; set < report.models.size(); ++set) out << '\n' << beamwidth_table(report, set);
  out << (report.named ? "\nEach model's beamwidths are those of its own cuts (the classical model's with the obliquity "
                         "factor); diff is openEMS less the model.\n"
                       : "\nThe model's beamwidths are those of its cuts with the obliquity factor; diff is openEMS "
                         "less the model.\n");
  return out.str() + findings_text(report.findings);
}

std::string simulation_json(const SimulationReport& report, const Json& inputs, const LengthUnit& unit) {
  const simulation::SimulationResult& result = *report.result;
  const simulation::MeshDensity density = simulation::mesh_density(result.level);
  Json document{{"schema_version", kSchemaVersion},
                {"command", "simulate"},
                {"length_unit", std::string(unit.name)},
                {"inputs", inputs},
                {"mesh",
                 {{"level", simulation::mesh_level_name(result.level)},
                  {"cells_per_wavelength", static_cast<float>(density.cells_per_wavelength)},
                  {"wall_cells_per_wavelength", static_cast<float>(density.wall_cells_per_wavelength)},
                  {"cells", result.cells}}},
                {"solver_seconds", static_cast<float>(result.solver_seconds)},
                {"transform_seconds", static_cast<float>(result.transform_seconds)},
                {"cuts", "[angle_deg, level_dB]: levels relative to boresight from 0 to 180 degrees off it, "
                         "symmetric about boresight"},
                {"frequencies", Json::array()},
                {"warnings", Json::array()}};
  for (const ComparedRow& row : report.rows) {
    const FullWaveFrequency& f = *row.full_wave;
    document["frequencies"].push_back(Json{{"frequency_GHz", static_cast<float>(f.frequency_ghz)},
                                           {"s11_dB", static_cast<float>(f.s11_db)},
                                           {"directivity_dBi", compared_json(report, row, &ComparedSet::directivity)},
                                           {"realized_gain_dBi", static_cast<float>(f.realized_gain_dbi)},
                                           {"power_W", Json{{"accepted", f.power.accepted_w}, {"radiated", f.power.radiated_w}, {"box", f.power.box_w}}},
                                           {"e_3db_beamwidth_deg", compared_json(report, row, &ComparedSet::e_3db)},
                                           {"e_10db_beamwidth_deg", compared_json(report, row, &ComparedSet::e_10db)},
                                           {"h_3db_beamwidth_deg", compared_json(report, row, &ComparedSet::h_3db)},
                                           {"h_10db_beamwidth_deg", compared_json(report, row, &ComparedSet::h_10db)},
                                           {"e_cut", cut_json(f.e_cut)},
                                           {"h_cut", cut_json(f.h_cut)}});
  }
  for (const Finding& finding : report.findings) {
    document["warnings"].push_back(
        Json{{"severity", severity_name(finding.severity)}, {"code", finding.code}, {"message", finding.message}});
  }
  return document.dump(2) + "\n";
}

std::string simulation_csv(const SimulationReport& report, bool cuts) {
  std::ostringstream out;
  if (cuts) {
    out << "frequency_GHz,plane,angle_deg,level_dB\n";
    for (const ComparedRow& row : report.rows) {
      const FullWaveFrequency& f = *row.full_wave;
      for (const auto& [plane, cut] : {std::pair{"E", &f.e_cut}, std::pair{"H", &f.h_cut}}) {
        for (const simulation::CutSample& s : *cut) {
          out << csv_number(f.frequency_ghz) << ',' << plane << ',' << csv_number(s.angle_deg) << ','
              << csv_number(s.relative_db) << '\n';
        }
      }
    }
    return out.str();
  }
  const auto model_columns = [&](const std::string& full_wave, const std::string& model_name,
                                 const std::string& difference) {
    std::string columns = ',' + full_wave;
    for (const GainModel model : report.models) {
      const std::string label = model_label(report, model);
      columns += ',' + label + '_' + model_name + ',' + (report.named ? label + '_' : "") + difference;
    }
    return columns;
  };
  out << "frequency_GHz,s11_dB" << model_columns("directivity_dBi", "gain_dBi", "directivity_difference_dB")
      << ",realized_gain_dBi";
  const std::array<CsvFigure, 4> widths = {{{"e_3db_beamwidth_deg", &ComparedSet::e_3db},
                                            {"e_10db_beamwidth_deg", &ComparedSet::e_10db},
                                            {"h_3db_beamwidth_deg", &ComparedSet::h_3db},
                                            {"h_10db_beamwidth_deg", &ComparedSet::h_10db}}};
  for (const CsvFigure& figure : widths) out << model_columns(figure.name, figure.name, figure.name + "_difference");
  out << '\n';
  const auto model_values = [&](const ComparedRow& row, Compared ComparedSet::*figure) {
    std::string values = ',' + csv_number(full_wave_figure(row, figure));
    for (const ComparedSet& set : row.sets)
      values += ',' + csv_number((set.*figure).model) + ',' + csv_number((set.*figure).difference());
    return values;
  };
  for (const ComparedRow& row : report.rows) {
    const FullWaveFrequency& f = *row.full_wave;
    out << csv_number(f.frequency_ghz) << ',' << csv_number(f.s11_db) << model_values(row, &ComparedSet::directivity)
        << ',' << csv_number(f.realized_gain_dbi);
    for (const CsvFigure& figure : widths) out << model_values(row, figure.figure);
    out << '\n';
  }
  return out.str();
}

}  // namespace kalven::kit
