/*
 * Turns the solver's results into one report and writes it as text, JSON or CSV. simulation_report
 * pairs each frequency of the finest mesh with its uncertainties and the chosen models' responses;
 * the three writers then format what it holds. The table in figure_kinds ties the parts together:
 * filling a row and writing the JSON and CSV walk the same entries, while the text tables name
 * their figures directly. Rows point into the simulation results, which must outlive the report.
 * read_simulation_json goes the other way and takes the directivity back out of a JSON document.
 */
#include "kit/simulation_report.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "kit/document.h"
#include "kit/errors.h"
#include "kit/partial_response.h"

namespace kalven::kit {
namespace {

using simulation::FullWaveFrequency;
using simulation::SimulationResult;

std::string signed_fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%+.*f", decimals, value);
  return text;
}

// Turns NaN and infinities into a missing value, which the writers show as "-", null or an empty
// cell instead of a number.
std::optional<double> finite(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// The figures a report carries, each with what gives it on a run, on a
// model's response and on a set of uncertainties; the s11 and realized gain
// have no model counterpart.
struct FigureKind {
  std::string_view json_name;  // "directivity_dBi"
  std::string_view csv_name;   // the full-wave column
  std::string_view csv_model;  // a model's column after its name: "<model>_gain_dBi"
  std::string_view unit;       // of its uncertainty and difference: "dB" or "deg"
  // Where the figure sits in a report row: simulation_report writes through it, and the JSON and
  // CSV writers read through it.
  ReportedFigure ReportedFrequency::*slot;
  std::function<std::optional<double>(const FullWaveFrequency&)> full_wave;
  std::function<std::optional<double>(const ModelResponse&)> model;  // empty for none
  std::optional<double> simulation::FigureUncertainties::*uncertainty;
};

const std::vector<FigureKind>& figure_kinds() {
  // Built once and shared. The order of the entries is the order of the CSV columns, in the
  // heading and in the rows alike.
  static const std::vector<FigureKind> kinds = {
      {"s11_dB", "s11_dB", "", "dB", &ReportedFrequency::s11, [](const FullWaveFrequency& f) { return std::optional(f.s11_db); },
       {}, &simulation::FigureUncertainties::s11_db},
      {"directivity_dBi", "directivity_dBi", "gain_dBi", "dB", &ReportedFrequency::directivity,
       [](const FullWaveFrequency& f) { return std::optional(f.directivity_dbi); },
       [](const ModelResponse& r) { return finite(r.directivity_dbi); }, &simulation::FigureUncertainties::directivity_db},
      {"realized_gain_dBi", "realized_gain_dBi", "", "dB", &ReportedFrequency::realized_gain,
       [](const FullWaveFrequency& f) { return std::optional(f.realized_gain_dbi); }, {},
       &simulation::FigureUncertainties::realized_gain_db},
      {"e_3db_beamwidth_deg", "e_3db_beamwidth_deg", "e_3db_beamwidth_deg", "deg", &ReportedFrequency::e_3db,
       [](const FullWaveFrequency& f) { return f.e_plane.at_3db_deg; }, [](const ModelResponse& r) { return r.e_3db_deg; },
       &simulation::FigureUncertainties::e_3db_deg},
      {"e_10db_beamwidth_deg", "e_10db_beamwidth_deg", "e_10db_beamwidth_deg", "deg", &ReportedFrequency::e_10db,
       [](const FullWaveFrequency& f) { return f.e_plane.at_10db_deg; },
       [](const ModelResponse& r) { return r.e_10db_deg; }, &simulation::FigureUncertainties::e_10db_deg},
      {"h_3db_beamwidth_deg", "h_3db_beamwidth_deg", "h_3db_beamwidth_deg", "deg", &ReportedFrequency::h_3db,
       [](const FullWaveFrequency& f) { return f.h_plane.at_3db_deg; }, [](const ModelResponse& r) { return r.h_3db_deg; },
       &simulation::FigureUncertainties::h_3db_deg},
      {"h_10db_beamwidth_deg", "h_10db_beamwidth_deg", "h_10db_beamwidth_deg", "deg", &ReportedFrequency::h_10db,
       [](const FullWaveFrequency& f) { return f.h_plane.at_10db_deg; },
       [](const ModelResponse& r) { return r.h_10db_deg; }, &simulation::FigureUncertainties::h_10db_deg},
  };
  return kinds;
}

// Takes the last level as the finest, so the levels must come in order from coarse to fine and
// there must be at least one.
const SimulationResult& finest(const SimulationReport& report) { return *report.levels.back(); }

std::string cell(const std::optional<double>& value, int decimals, bool sign, int width) {
  // A missing value takes its place as a right-aligned dash, so the columns hold: 12.5 at one
  // decimal and width 7 becomes three spaces and 12.5. A text wider than the column is not cut and
  // pushes the rest of the line to the right.
  std::string text = value ? (sign ? signed_fixed(*value, decimals) : fixed_text(*value, decimals)) : "-";
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

std::string padded_right(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string level_summary(const SimulationResult& result) {
  return std::string(simulation::mesh_level_name(result.level)) + " (" +
         fixed_text(result.density.cells_per_wavelength, 0) + " cells per wavelength, " +
         fixed_text(result.density.wall_cells_per_wavelength, 0) + " across the E-plane walls), " +
         std::to_string(result.cells) + " cells";
}

std::string model_list(const SimulationReport& report) {
  std::string names;
  const std::vector<GainModel>& models = report.models;
  for (size_t m = 0; m < models.size(); ++m)
    names += (m == 0 ? "" : m + 1 == models.size() ? " and " : ", ") + std::string(gain_model_name(models[m]));
  return names;
}

// The header's lines on how the uncertainties were found.
std::string uncertainty_note(const SimulationReport& report) {
  if (report.basis == UncertaintyBasis::study) {
    return "+- is the grid convergence index of the three meshes (first order, safety factor 1.25): the band about "
           "the fine mesh's figure that holds the mesh-converged one";
  }
  return "+- is the " + std::string(simulation::mesh_level_name(finest(report).level)) +
         " mesh's typical uncertainty on the reference designs (docs/accuracy.md), not this horn's own: "
         "--mesh study measures that";
}

// Adds up each mesh's own time, picked by the member pointer. Meshes that ran side by side count
// in full, so the sum can exceed the time that passed.
double total_seconds(const SimulationReport& report, double SimulationResult::*field) {
  double total = 0.0;
  for (const SimulationResult* level : report.levels) total += level->*field;
  return total;
}

std::string directivity_table(const SimulationReport& report) {
  constexpr int kDiffWidth = 8;
  constexpr int kUncertaintyWidth = 6;
  std::vector<int> widths;
  int sets_width = 0;
  for (const GainModel model : report.models) {
    // A model's column is at least 8 wide and otherwise two more than its name: a three-letter
    // name gets 8, a nine-letter one 11. sets_width adds the difference columns and shifts the
    // realized gain heading by as much.
    widths.push_back(std::max(kDiffWidth, static_cast<int>(gain_model_name(model).size()) + 2));
    sets_width += widths.back() + kDiffWidth;
  }
  std::ostringstream out;
  // The fixed columns before the models take 7 + 11 + 6 + 12 + 6 = 42; padding to 49 plus the
  // models' width sets the next title over the realized gain column. A changed cell width below
  // has to be changed here too.
  out << padded_right("    GHz     |S11| dB      directivity dBi on boresight", static_cast<size_t>(sets_width) + 49)
      << "realized gain dBi    energy\n"
      << "           openEMS    +-     openEMS    +-";
  for (size_t m = 0; m < widths.size(); ++m) {
    const std::string label(gain_model_name(report.models[m]));
    out << std::string(static_cast<size_t>(widths[m]) - label.size(), ' ') << label << "    diff";
  }
  out << "     openEMS    +-    balance\n";
  for (const ReportedFrequency& row : report.rows) {
    out << cell(row.full_wave->frequency_ghz, 3, false, 7) << cell(row.s11.full_wave, 1, false, 11)
        << cell(row.s11.uncertainty, 1, false, kUncertaintyWidth) << cell(row.directivity.full_wave, 2, false, 12)
        << cell(row.directivity.uncertainty, 2, false, kUncertaintyWidth);
    for (size_t m = 0; m < widths.size(); ++m) {
      out << cell(row.directivity.models[m], 2, false, widths[m]) << cell(row.directivity.difference(m), 2, true, kDiffWidth);
    }
    out << cell(row.realized_gain.full_wave, 2, false, 12) << cell(row.realized_gain.uncertainty, 2, false, kUncertaintyWidth)
        << cell(row.full_wave->power.ratio(), 3, false, 11) << '\n';
  }
  return out.str();
}

// One table per model, chosen by its place in report.models; each ReportedFigure keeps its model
// values in that same order.
std::string beamwidth_table(const SimulationReport& report, size_t set) {
  std::ostringstream out;
  out << "Beamwidths against the " << gain_model_name(report.models[set]) << " model\n"
      << "    GHz       E-plane 3 dB deg           E-plane 10 dB deg          H-plane 3 dB deg           H-plane 10 dB "
         "deg\n"
      << "         openEMS   +-  model  diff    openEMS   +-  model  diff    openEMS   +-  model  diff    openEMS   +-  "
         "model  diff\n";
  for (const ReportedFrequency& row : report.rows) {
    out << cell(row.full_wave->frequency_ghz, 3, false, 7);
    // The first block stands right after the frequency and later ones two spaces on, so each takes
    // 9 + 5 + 7 + 6 = 27 columns with a gap of 2 between, which the fixed heading is spaced for.
    const char* gap = "";
    for (const ReportedFigure* f : {&row.e_3db, &row.e_10db, &row.h_3db, &row.h_10db}) {
      out << gap << cell(f->full_wave, 1, false, 9) << cell(f->uncertainty, 1, false, 5) << cell(f->models[set], 1, false, 7)
          << cell(f->difference(set), 1, true, 6);
      gap = "  ";
    }
    out << '\n';
  }
  return out.str();
}

// A study's directivity and energy balance on each of its meshes.
std::string levels_table(const SimulationReport& report) {
  const auto names = [&](int width) {
    std::string text;
    for (const SimulationResult* level : report.levels) {
      const std::string name(simulation::mesh_level_name(level->level));
      text += std::string(static_cast<size_t>(width) - name.size(), ' ') + name;
    }
    return text;
  };
  std::ostringstream out;
  out << "Each mesh      directivity dBi        energy balance\n    GHz" << names(9) << "   " << names(7) << '\n';
  // Row n stands for frequency n of every level, so the meshes must have been run on the same
  // frequencies in the same order.
  for (size_t n = 0; n < report.rows.size(); ++n) {
    out << cell(report.rows[n].full_wave->frequency_ghz, 3, false, 7);
    for (const SimulationResult* level : report.levels) out << cell(level->frequencies[n].directivity_dbi, 2, false, 9);
    out << "   ";
    for (const SimulationResult* level : report.levels) out << cell(level->frequencies[n].power.ratio(), 3, false, 7);
    out << '\n';
  }
  return out.str();
}

Json optional_json(const std::optional<double>& value) {
  // Narrowed to float, as csv_number does, so that a value has the same precision in both formats.
  return value ? Json(static_cast<float>(*value)) : Json(nullptr);
}

// A figure: {"openems", "uncertainty", "<model>", "<model>_difference", ...}.
Json figure_json(const SimulationReport& report, const ReportedFigure& figure) {
  Json json{{"openems", optional_json(figure.full_wave)}, {"uncertainty", optional_json(figure.uncertainty)}};
  // A figure without a model counterpart, such as s11_dB, still gets each model's two keys, with
  // null in them; the CSV leaves such columns out.
  for (size_t m = 0; m < figure.models.size(); ++m) {
    const std::string name(gain_model_name(report.models[m]));
    json[name] = optional_json(figure.models[m]);
    json[name + "_difference"] = optional_json(figure.difference(m));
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

Json balance_json(const simulation::PowerBalance& power) {
  // The limit itself still counts as trustworthy, in step with balance_finding, which adds its
  // distrust only above it.
  return Json{{"energy_balance", static_cast<float>(power.ratio())},
              {"box_balance", static_cast<float>(power.box_w / power.accepted_w)},
              {"trustworthy", std::abs(power.ratio() - 1.0) <= simulation::kBalanceTrustLimit}};
}

Json level_json(const SimulationResult& level) {
  // A level's figures are bare full-wave numbers under the same names that the document's
  // top-level frequencies use for objects with uncertainty and models.
  Json frequencies = Json::array();
  for (const FullWaveFrequency& f : level.frequencies) {
    Json row{{"frequency_GHz", static_cast<float>(f.frequency_ghz)}};
    for (const FigureKind& kind : figure_kinds()) row[std::string(kind.json_name)] = optional_json(kind.full_wave(f));
    row["power"] = balance_json(f.power);
    frequencies.push_back(row);
  }
  return Json{{"level", simulation::mesh_level_name(level.level)},
              {"cells_per_wavelength", static_cast<float>(level.density.cells_per_wavelength)},
              {"wall_cells_per_wavelength", static_cast<float>(level.density.wall_cells_per_wavelength)},
              {"cells", level.cells},
              {"solver_seconds", static_cast<float>(level.solver_seconds)},
              {"timesteps", level.timesteps},
              {"transform_seconds", static_cast<float>(level.transform_seconds)},
              {"frequencies", frequencies}};
}

std::string csv_number(const std::optional<double>& value) {
  return value ? shortest_text(static_cast<float>(*value)) : "";
}

// The balance's finding at a frequency of a level, if it is off.
std::optional<Finding> balance_finding(const SimulationResult& level, const FullWaveFrequency& f, bool study) {
  const double off = f.power.ratio() - 1.0;
  // Two steps of severity: with the 1 % and 2 % that the command's help gives, a ratio of 0.985
  // reads "off by -1.5 %", and 0.97 reads -3.0 % with the clause that the figures are not to be
  // trusted. The mesh is named only in a study, where several could be meant.
  if (std::abs(off) <= simulation::kBalanceTolerance) return std::nullopt;
  const bool untrusted = std::abs(off) > simulation::kBalanceTrustLimit;
  return Finding{Finding::Severity::warning, "energy-balance",
                 "the energy balance at " + fixed_text(f.frequency_ghz, 3) + " GHz" +
                     (study ? " on the " + std::string(simulation::mesh_level_name(level.level)) + " mesh" : "") +
                     " is off by " + fixed_text(100.0 * off, 1) + " % (radiated against accepted power)" +
                     (untrusted ? ": the figures there are not to be trusted" : "")};
}

}  // namespace

std::string fixed_text(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string duration_text(double seconds) {
  // Rounds before choosing the form, so 59.6 s becomes "1 min 0 s" and not "60 s". Hours stay in
  // minutes: 7260 s gives "121 min 0 s".
  const long whole = std::lround(seconds);
  if (whole < 60) return std::to_string(whole) + " s";
  return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

std::optional<double> ReportedFigure::difference(size_t m) const {
  // No difference when either side is missing or m is past the models. The sign is openEMS less
  // the model: 20.3 against 20.5 gives -0.2.
  if (!full_wave || m >= models.size() || !models[m]) return std::nullopt;
  return *full_wave - *models[m];
}

SimulationReport simulation_report(std::vector<const simulation::SimulationResult*> levels, const Horn& horn,
                                   const ModelChoice& models, std::vector<Finding> findings) {
  SimulationReport report{std::move(levels), UncertaintyBasis::typical, {}, {}, std::move(findings)};
  const bool study = report.levels.size() > 1;
  report.basis = study ? UncertaintyBasis::study : UncertaintyBasis::typical;
  // The classical model leads whatever order was asked for. From here on position m in this list
  // identifies a model: the responses, each figure's values and the table columns all follow it.
  if (models.has(GainModel::classical)) report.models.push_back(GainModel::classical);
  for (const GainModel other : models.others()) report.models.push_back(other);
  const SimulationResult& fine = *report.levels.back();
  // Depends on the mesh level alone, so one set serves all frequencies; a study works out its own
  // set at each frequency.
  const simulation::FigureUncertainties typical = simulation::typical_uncertainties(fine.level);
  // Outlives the frequency loop so that partial_model_response can gather into it across the band;
  // its findings are taken once, after the last row.
  ResponseFailures failures;
  for (size_t n = 0; n < fine.frequencies.size(); ++n) {
    const FullWaveFrequency& f = fine.frequencies[n];
    std::vector<const FullWaveFrequency*> coarse_to_fine;
    // The same frequency on each mesh, in the order of the levels, which is how the study's
    // comparison gets its sequence of refinement.
    for (const SimulationResult* level : report.levels) coarse_to_fine.push_back(&level->frequencies[n]);
    const simulation::FigureUncertainties uncertainties =
        study ? simulation::study_uncertainties(coarse_to_fine) : typical;
    const float frequency = static_cast<float>(f.frequency_ghz);
    std::vector<ModelResponse> responses;
    for (const GainModel model : report.models) {
      responses.push_back(model == GainModel::classical
                              ? classical_aperture_response(frequency, horn)
                              : partial_model_response(model, frequency, horn, models.settings, failures));
    }
    ReportedFrequency row{&f, {}, {}, {}, {}, {}, {}, {}};
    for (const FigureKind& kind : figure_kinds()) {
      ReportedFigure& figure = row.*kind.slot;
      figure.full_wave = kind.full_wave(f);
      figure.uncertainty = uncertainties.*kind.uncertainty;
      for (const ModelResponse& response : responses) {
        // Pushes an empty value where the figure has no model side, so models[m] exists for each
        // model and the writers can index it unchecked.
        figure.models.push_back(kind.model ? kind.model(response) : std::nullopt);
      }
    }
    report.rows.push_back(std::move(row));
    // Checks each mesh of a study, not only the finest whose figures are reported, since the
    // uncertainty rests on the coarser ones as well.
    for (const SimulationResult* level : report.levels) {
      if (std::optional<Finding> finding = balance_finding(*level, level->frequencies[n], study))
        add_finding(report.findings, std::move(*finding));
    }
  }
  for (Finding& finding : failures.findings()) add_finding(report.findings, std::move(finding));
  return report;
}

std::string simulation_text(const SimulationReport& report) {
  std::ostringstream out;
  out << "Full-wave check with openEMS against the " << model_list(report) << " model"
      << (report.models.size() > 1 ? "s" : "") << "\n";
  if (report.basis == UncertaintyBasis::study) {
    out << "Mesh study:";
    for (const simulation::SimulationResult* level : report.levels) out << "\n  " << level_summary(*level);
    out << "\nFigures of the fine mesh; solver " << duration_text(total_seconds(report, &SimulationResult::solver_seconds))
        << ", far field " << duration_text(total_seconds(report, &SimulationResult::transform_seconds)) << "\n";
  } else {
    out << "Mesh " << level_summary(finest(report)) << "; solver " << duration_text(finest(report).solver_seconds)
        << ", far field " << duration_text(finest(report).transform_seconds) << "\n";
  }
  out << uncertainty_note(report) << "; the energy balance is the radiated power over the power the horn accepts\n\n"
      << directivity_table(report);
  for (size_t set = 0; set < report.models.size(); ++set) out << '\n' << beamwidth_table(report, set);
  if (report.basis == UncertaintyBasis::study) out << '\n' << levels_table(report);
  out << "\nEach model's beamwidths are those of its own cuts (the classical model's with the obliquity factor); diff "
         "is openEMS less the model.\n";
  return out.str() + findings_text(report.findings);
}

std::string simulation_json(const SimulationReport& report, const Json& inputs, const LengthUnit& unit) {
  const SimulationResult& fine = finest(report);
  Json levels = Json::array();
  for (const SimulationResult* level : report.levels) levels.push_back(level_json(*level));
  // The frequencies and warnings start as empty arrays and are filled below, so both keys are
  // there even when nothing is to be listed. The mesh block and the figures are the finest
  // level's, while levels has an entry for each.
  Json document{
      {"schema_version", kSimulationSchemaVersion},
      {"command", "simulate"},
      {"length_unit", std::string(unit.name)},
      {"inputs", inputs},
      {"model_revision", simulation::kModelRevision},
      {"mesh",
       {{"level", simulation::mesh_level_name(fine.level)},
        {"cells_per_wavelength", static_cast<float>(fine.density.cells_per_wavelength)},
        {"wall_cells_per_wavelength", static_cast<float>(fine.density.wall_cells_per_wavelength)},
        {"cells", fine.cells}}},
      {"uncertainty",
       {{"basis", report.basis == UncertaintyBasis::study ? "study" : "typical"}, {"description", uncertainty_note(report)}}},
      {"solver_seconds", static_cast<float>(total_seconds(report, &SimulationResult::solver_seconds))},
      {"transform_seconds", static_cast<float>(total_seconds(report, &SimulationResult::transform_seconds))},
      {"levels", levels},
      {"cuts", "[angle_deg, level_dB]: levels relative to boresight from 0 to 180 degrees off it, symmetric about "
               "boresight"},
      {"frequencies", Json::array()},
      {"warnings", Json::array()}};
  for (const ReportedFrequency& row : report.rows) {
    Json frequency{{"frequency_GHz", static_cast<float>(row.full_wave->frequency_ghz)}};
    for (const FigureKind& kind : figure_kinds()) frequency[std::string(kind.json_name)] = figure_json(report, row.*kind.slot);
    frequency["power"] = balance_json(row.full_wave->power);
    frequency["e_cut"] = cut_json(row.full_wave->e_cut);
    frequency["h_cut"] = cut_json(row.full_wave->h_cut);
    document["frequencies"].push_back(frequency);
  }
  for (const Finding& finding : report.findings) {
    document["warnings"].push_back(
        Json{{"severity", severity_name(finding.severity)}, {"code", finding.code}, {"message", finding.message}});
  }
  return document.dump(2) + "\n";
}

std::string simulation_csv(const SimulationReport& report, bool cuts) {
  std::ostringstream out;
  // A separate layout, one line per angle: for each frequency the E-plane samples, then the
  // H-plane ones. Figures, uncertainties and models do not appear in it.
  if (cuts) {
    out << "frequency_GHz,plane,angle_deg,level_dB\n";
    for (const ReportedFrequency& row : report.rows) {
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
  // A figure's columns: its value, its uncertainty, then each model's value and difference.
  out << "frequency_GHz";
  for (const FigureKind& kind : figure_kinds()) {
    const std::string name(kind.csv_name);
    // Cuts the unit off the name: realized_gain_dBi gives realized_gain, hence
    // realized_gain_uncertainty_dB, and e_3db_beamwidth_deg gives e_3db_beamwidth_uncertainty_deg.
    // A dBi figure's uncertainty is in plain dB, so the unit cannot simply be kept.
    const std::string stem = name.substr(0, name.rfind('_'));
    out << ',' << name << ',' << stem << "_uncertainty_" << kind.unit;
    // The rows below skip on the same test; were the two to differ, values would slide under the
    // wrong headings.
    if (!kind.model) continue;
    for (const GainModel model : report.models) {
      const std::string label(gain_model_name(model));
      // For dB figures the unit moves to the end, as in the model's name followed by
      // _directivity_difference_dB; for angles the column name stays whole, as in
      // _e_3db_beamwidth_deg_difference.
      const std::string difference = kind.unit == "dB" ? label + "_" + stem + "_difference_dB" : label + "_" + name + "_difference";
      out << ',' << label << '_' << kind.csv_model << ',' << difference;
    }
  }
  out << ",energy_balance\n";
  for (const ReportedFrequency& row : report.rows) {
    out << csv_number(row.full_wave->frequency_ghz);
    for (const FigureKind& kind : figure_kinds()) {
      const ReportedFigure& figure = row.*kind.slot;
      out << ',' << csv_number(figure.full_wave) << ',' << csv_number(figure.uncertainty);
      if (!kind.model) continue;
      for (size_t m = 0; m < report.models.size(); ++m)
        out << ',' << csv_number(figure.models[m]) << ',' << csv_number(figure.difference(m));
    }
    out << ',' << csv_number(row.full_wave->power.ratio()) << '\n';
  }
  return out.str();
}

SimulationRecord read_simulation_json(const std::string& text, const std::string& source) {
  const auto refuse = [&](const std::string& why) -> CommandError {
    return CommandError(kFileError, "'" + source + "' " + why);
  };
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::exception&) {
    throw refuse("is not a JSON document");
  }
  try {
    // The type test comes first because value() throws on anything but an object. A command that
    // is not a string throws as well and ends in the handler at the bottom.
    if (!document.is_object() || document.value("command", std::string()) != "simulate") {
      throw refuse("is not the JSON of kalven-kit simulate");
    }
    // The version is checked before the other fields, so a document of another layout gets the
    // advice to run again instead of a missing-field message.
    const int version = document.at("schema_version").get<int>();
    if (version != kSimulationSchemaVersion) {
      throw refuse("has schema_version " + std::to_string(version) + ", this kalven-kit reads " +
                   std::to_string(kSimulationSchemaVersion) + ": run simulate again");
    }
    SimulationRecord record{document.at("inputs"), {}};
    for (const Json& row : document.at("frequencies")) {
      // Only the directivity is read back. openems must be a number, as a null there is refused by
      // the handler below, while a null uncertainty is allowed and becomes an empty value.
      const Json& directivity = row.at("directivity_dBi");
      const Json& uncertainty = directivity.at("uncertainty");
      record.frequencies.push_back(
          {row.at("frequency_GHz").get<double>(), directivity.at("openems").get<double>(),
           uncertainty.is_null() ? std::nullopt : std::optional<double>(uncertainty.get<double>())});
    }
    // An empty list would parse without error; refusing it gives callers at least one frequency to
    // work with. This CommandError is no Json::exception, so the handler below lets it through
    // with its own message.
    if (record.frequencies.empty()) throw refuse("holds no frequencies");
    return record;
  } catch (const Json::exception&) {
    throw refuse("is not the JSON of kalven-kit simulate (a field is missing or of another type)");
  }
}

}  // namespace kalven::kit
