// kalven-kit simulate: the horn checked full-wave with the openEMS FDTD
// solver, its figures side by side with the aperture model's.
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

#include "kit/document_output.h"
#include "kit/horn_documents.h"
#include "kit/output_file.h"
#include "kit/subcommands.h"
#include "kit/warnings.h"
#include "simulation/horn_simulation.h"

namespace kalven::kit {
namespace {

using simulation::FullWaveBeamwidths;
using simulation::FullWaveFrequency;
using simulation::ModelFigures;

constexpr std::string_view kSolverPackage = "openems";  // Debian's package of openEMS and nf2ff

struct SimulateOptions {
  HornSourceOptions horn;
  std::string band;
  std::string mesh = "normal";
  int threads = 1;
  OutputOptions output;
  std::string keep_folder;
  std::string export_folder;
  bool cuts = false;
  bool progress = false;
};

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string signed_fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%+.*f", decimals, value);
  return text;
}

std::string duration_text(double seconds) {
  const long whole = std::lround(seconds);
  if (whole < 60) return std::to_string(whole) + " s";
  return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

simulation::MeshLevel mesh_level(const std::string& name) {
  for (const simulation::MeshLevel level : simulation::kMeshLevels) {
    if (simulation::mesh_level_name(level) == name) return level;
  }
  return simulation::MeshLevel::normal;  // the option's check lets no other name through
}

// One figure beside the model's: openEMS, model, difference (openEMS - model).
struct Compared {
  std::optional<double> full_wave;
  std::optional<double> model;
  std::optional<double> difference() const {
    if (!full_wave || !model) return std::nullopt;
    return *full_wave - *model;
  }
};

struct ComparedRow {
  const FullWaveFrequency* full_wave;
  Compared directivity;
  Compared e_3db, e_10db, h_3db, h_10db;
};

ComparedRow compare(const FullWaveFrequency& f, const Horn& horn) {
  const ModelFigures model = simulation::aperture_model_figures(f.frequency_ghz, horn);
  return {&f,
          {f.directivity_dbi, model.gain_dbi},
          {f.e_plane.at_3db_deg, model.e_plane.at_3db_deg},
          {f.e_plane.at_10db_deg, model.e_plane.at_10db_deg},
          {f.h_plane.at_3db_deg, model.h_plane.at_3db_deg},
          {f.h_plane.at_10db_deg, model.h_plane.at_10db_deg}};
}

std::string cell(const std::optional<double>& value, int decimals, bool sign, int width) {
  std::string text = value ? (sign ? signed_fixed(*value, decimals) : fixed(*value, decimals)) : "-";
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

std::string mesh_summary(const simulation::SimulationResult& result) {
  const simulation::MeshDensity density = simulation::mesh_density(result.level);
  return std::string(simulation::mesh_level_name(result.level)) + " (" + fixed(density.cells_per_wavelength, 0) +
         " cells per wavelength, " + fixed(density.wall_cells_per_wavelength, 0) +
         " across the E-plane walls), " + std::to_string(result.cells) + " cells";
}

std::string render_text(const simulation::SimulationResult& result, const std::vector<ComparedRow>& rows,
                        const std::vector<Finding>& findings) {
  std::ostringstream out;
  out << "Full-wave check with openEMS against the aperture model\n"
      << "Mesh " << mesh_summary(result) << "; solver " << duration_text(result.solver_seconds) << ", far field "
      << duration_text(result.transform_seconds) << "\n\n"
      << "    GHz  |S11| dB   directivity dBi on boresight    realized gain dBi\n"
      << "                    openEMS    model     diff         openEMS\n";
  for (const ComparedRow& row : rows) {
    const FullWaveFrequency& f = *row.full_wave;
    out << cell(f.frequency_ghz, 3, false, 7) << cell(f.s11_db, 1, false, 9) << cell(row.directivity.full_wave, 2, false, 11)
        << cell(row.directivity.model, 2, false, 9) << cell(row.directivity.difference(), 2, true, 9)
        << cell(f.realized_gain_dbi, 2, false, 16) << '\n';
  }
  out << "\n    GHz    E-plane 3 dB deg      E-plane 10 dB deg     H-plane 3 dB deg      H-plane 10 dB deg\n"
      << "         openEMS model  diff    openEMS model  diff    openEMS model  diff    openEMS model  diff\n";
  for (const ComparedRow& row : rows) {
    out << cell(row.full_wave->frequency_ghz, 3, false, 7);
    const char* gap = "";
    for (const Compared* c : {&row.e_3db, &row.e_10db, &row.h_3db, &row.h_10db}) {
      out << gap << cell(c->full_wave, 1, false, 9) << cell(c->model, 1, false, 6) << cell(c->difference(), 1, true, 6);
      gap = "  ";
    }
    out << '\n';
  }
  out << "\nThe model's beamwidths are those of its cuts with the obliquity factor; diff is openEMS less the model.\n";
  return out.str() + findings_text(findings);
}

Json optional_json(const std::optional<double>& value) {
  return value ? Json(static_cast<float>(*value)) : Json(nullptr);
}

Json compared_json(const Compared& c) {
  return Json{{"openems", optional_json(c.full_wave)},
              {"model", optional_json(c.model)},
              {"difference", optional_json(c.difference())}};
}

Json cut_json(const std::vector<simulation::CutSample>& cut) {
  Json samples = Json::array();
  for (const simulation::CutSample& s : cut) {
    samples.push_back(Json::array({static_cast<float>(s.angle_deg), static_cast<float>(s.relative_db)}));
  }
  return samples;
}

std::string render_json(const simulation::SimulationResult& result, const std::vector<ComparedRow>& rows,
                        const SourcedHorn& horn, const Band& band, const LengthUnit& unit,
                        const std::vector<Finding>& findings) {
  Json inputs = horn.inputs;
  inputs["band_GHz"] = Json{{"start", band.start_ghz}, {"stop", band.stop_ghz}, {"step", band.step_ghz}};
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
  for (const ComparedRow& row : rows) {
    const FullWaveFrequency& f = *row.full_wave;
    document["frequencies"].push_back(Json{{"frequency_GHz", static_cast<float>(f.frequency_ghz)},
                                           {"s11_dB", static_cast<float>(f.s11_db)},
                                           {"directivity_dBi", compared_json(row.directivity)},
                                           {"realized_gain_dBi", static_cast<float>(f.realized_gain_dbi)},
                                           {"e_3db_beamwidth_deg", compared_json(row.e_3db)},
                                           {"e_10db_beamwidth_deg", compared_json(row.e_10db)},
                                           {"h_3db_beamwidth_deg", compared_json(row.h_3db)},
                                           {"h_10db_beamwidth_deg", compared_json(row.h_10db)},
                                           {"e_cut", cut_json(f.e_cut)},
                                           {"h_cut", cut_json(f.h_cut)}});
  }
  for (const Finding& finding : findings) {
    document["warnings"].push_back(
        Json{{"severity", severity_name(finding.severity)}, {"code", finding.code}, {"message", finding.message}});
  }
  return document.dump(2) + "\n";
}

std::string csv_number(const std::optional<double>& value) {
  return value ? shortest_text(static_cast<float>(*value)) : "";
}

std::string render_csv(const std::vector<ComparedRow>& rows, bool cuts) {
  std::ostringstream out;
  if (cuts) {
    out << "frequency_GHz,plane,angle_deg,level_dB\n";
    for (const ComparedRow& row : rows) {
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
  out << "frequency_GHz,s11_dB,directivity_dBi,model_gain_dBi,directivity_difference_dB,realized_gain_dBi";
  for (const char* figure :
       {"e_3db_beamwidth_deg", "e_10db_beamwidth_deg", "h_3db_beamwidth_deg", "h_10db_beamwidth_deg"}) {
    out << ',' << figure << ",model_" << figure << ',' << figure << "_difference";
  }
  out << '\n';
  for (const ComparedRow& row : rows) {
    const FullWaveFrequency& f = *row.full_wave;
    out << csv_number(f.frequency_ghz) << ',' << csv_number(f.s11_db);
    for (const Compared* c : {&row.directivity}) {
      out << ',' << csv_number(c->full_wave) << ',' << csv_number(c->model) << ',' << csv_number(c->difference());
    }
    out << ',' << csv_number(f.realized_gain_dbi);
    for (const Compared* c : {&row.e_3db, &row.e_10db, &row.h_3db, &row.h_10db}) {
      out << ',' << csv_number(c->full_wave) << ',' << csv_number(c->model) << ',' << csv_number(c->difference());
    }
    out << '\n';
  }
  return out.str();
}

// The progress line: on a terminal rewritten in place, otherwise one line per report.
class ProgressLine {
 public:
  explicit ProgressLine(bool shown) : shown_(shown), terminal_(isatty(STDERR_FILENO) != 0) {}
  void operator()(const simulation::RunProgress& progress) {
    if (!shown_) return;
    std::string text;
    if (progress.stage == simulation::RunProgress::Stage::transforming) {
      text = "openEMS done; computing the far field";
    } else {
      text = "openEMS: time step " + std::to_string(progress.solver.timestep) + ", energy " +
             fixed(progress.solver.energy_db, 1) + " dB (ends at " + fixed(progress.end_energy_db, 0) + " dB)";
      if (progress.remaining_s) text += ", about " + duration_text(*progress.remaining_s) + " left";
    }
    if (terminal_) {
      std::cerr << "\r\033[K" << text << std::flush;
      open_ = true;
    } else {
      std::cerr << text << '\n';
    }
  }
  void finish() {
    if (open_) std::cerr << "\r\033[K" << std::flush;
    open_ = false;
  }

 private:
  bool shown_;
  bool terminal_;
  bool open_ = false;
};

void simulate(const SimulateOptions& options) {
  const LengthUnit unit = options.output.unit();
  const Band band = value_or_usage_error(parse_band(options.band), "--band");
  if (options.threads < 1) throw CommandError(kUsageError, "--threads: at least 1");
  const SourcedHorn horn = resolve_horn(options.horn, unit);

  std::vector<float> frequencies;
  for (int32_t n = 0; n < band_point_count(band); ++n) frequencies.push_back(band_frequency(band, n));
  const std::vector<Finding> findings = assess_horn(horn, band, unit, false);

  const fabrication::HornDimensions dimensions = horn_dimensions_mm(horn);
  simulation::SimulationRequest request;
  for (const float f : frequencies) request.frequencies_ghz.push_back(f);
  request.level = mesh_level(options.mesh);
  request.threads = options.threads;
  if (!options.keep_folder.empty()) request.keep_folder = options.keep_folder;
  request.memory_limit_bytes = simulation::available_memory_bytes().value_or(0);

  try {
    fabrication::check_dimensions(dimensions);
    if (!options.export_folder.empty()) {
      std::ostringstream written;
      for (const auto& file : simulation::export_model(dimensions, request, options.export_folder)) {
        written << file.string() << '\n';
      }
      write_output(options.output.output_path, written.view());
      return;
    }
    ProgressLine progress(options.progress || isatty(STDERR_FILENO) != 0);
    simulation::SimulationResult result;
    try {
      result = simulation::simulate(dimensions, request, [&](const simulation::RunProgress& p) { progress(p); });
    } catch (...) {
      progress.finish();
      throw;
    }
    progress.finish();

    std::vector<ComparedRow> rows;
    for (const FullWaveFrequency& f : result.frequencies) rows.push_back(compare(f, horn.design.horn));
    switch (options.output.output_format()) {
      case Format::text:
        write_output(options.output.output_path, render_text(result, rows, findings));
        break;
      case Format::json:
        write_output(options.output.output_path, render_json(result, rows, horn, band, unit, findings));
        break;
      case Format::csv:
        std::cerr << findings_for_stderr(findings);
        write_output(options.output.output_path, render_csv(rows, options.cuts));
        break;
    }
  } catch (const simulation::SolverMissing& error) {
    throw CommandError(kFileError, "cannot run " + error.program + ": install the Debian package " +
                                       std::string(kSolverPackage) + " (apt-get install " +
                                       std::string(kSolverPackage) + ")");
  } catch (const simulation::SolverFailed& error) {
    throw CommandError(kSolverError, std::string("the solver failed: ") + error.what());
  } catch (const simulation::SolverInterrupted& error) {
    // The solver's group is stopped and its folder removed: end as the signal would have.
    ::signal(error.signal_number, SIG_DFL);
    ::raise(error.signal_number);
    throw CommandError(kSolverError, "interrupted");
  } catch (const simulation::MemoryTooLarge& error) {
    throw CommandError(kUsageError, std::string(error.what()) + " at the " + options.mesh +
                                        " mesh: choose a coarser mesh or a lower highest frequency");
  } catch (const std::invalid_argument& error) {
    throw CommandError(kUsageError, std::string("cannot simulate this horn: ") + error.what());
  } catch (const FileError&) {
    throw;
  } catch (const std::runtime_error& error) {
    throw CommandError(kSolverError, error.what());
  }
}

}  // namespace

void add_simulate_command(CLI::App& app) {
  auto options = std::make_shared<SimulateOptions>();
  CLI::App* command = app.add_subcommand(
      "simulate", "Check a horn full-wave with the openEMS FDTD solver, side by side with the aperture model");
  add_horn_source_options(*command, options->horn);
  command->add_option("--band", options->band, "Band START:STOP:STEP in GHz, such as 10:14:1")->required();
  command->add_option("--mesh", options->mesh, "Mesh: coarse, normal or fine")
      ->check(CLI::IsMember({"coarse", "normal", "fine"}))
      ->capture_default_str();
  command->add_option("--threads", options->threads, "Threads of the solver")->capture_default_str();
  add_output_options(*command, options->output);
  command->add_flag("--cuts", options->cuts, "With --format csv: the E- and H-plane cuts instead of the figures");
  command->add_option("--keep", options->keep_folder, "Run in this folder and keep the solver's files");
  command->add_option("--export", options->export_folder,
                      "Write the model (openEMS XML, nf2ff XML, run.sh, README) to this folder without running it");
  command->add_flag("--progress", options->progress,
                    "Report the solver's progress on standard error even when it is not a terminal");
  command->footer(
      "The model: a quarter of the horn (two symmetry planes), perfectly conducting walls from a straight guide\n"
      "through the flare, a TE-10 port one guide wavelength before the throat, air and an absorbing boundary\n"
      "around the aperture, and a near-field box for the far field. Meshes, in cells per wavelength at the\n"
      "highest frequency (along the axes / across the sloped E-plane walls): coarse 15/40, normal 20/80,\n"
      "fine 25/160. On the README's horn (WR-90, 20 dB) run at 12 GHz the directivity was 19.87, 19.98 and\n"
      "19.82 dBi: coarse 0.11 dB below normal, normal 0.16 dB above fine, not a monotone sequence; run over 10\n"
      "to 14 GHz coarse stands within 0.1 dB of normal from 10 to 13 GHz and 0.4 dB below it at 14 GHz.\n"
      "Runs take a few minutes (coarse) to a quarter of an hour (normal) on one core for a 20 dB horn.\n"
      "Exit status 4 when openEMS is not installed (Debian package openems), 6 when the solver fails.\n"
      "Example: kalven-kit simulate --guide WR-90 --freq 12GHz --gain 20 --band 10:14:1 --mesh normal");
  command->callback([options] { simulate(*options); });
}

}  // namespace kalven::kit
