// kalven-kit simulate: the horn checked full-wave with the openEMS FDTD
// solver, its figures side by side with the aperture model's or, with
// --model, with each chosen gain model's.
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "kit/document_output.h"
#include "kit/horn_documents.h"
#include "kit/output_file.h"
#include "kit/simulation_report.h"
#include "kit/subcommands.h"
#include "kit/warnings.h"
#include "simulation/horn_simulation.h"

namespace kalven::kit {
namespace {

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
  ModelOptionsText models;
};

simulation::MeshLevel mesh_level(const std::string& name) {
  // The option's check lets no other name through.
  return simulation::mesh_level_named(name).value_or(simulation::MeshLevel::normal);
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
             fixed_text(progress.solver.energy_db, 1) + " dB (ends at " + fixed_text(progress.end_energy_db, 0) + " dB)";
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
  const ModelChoice models = resolve_models(options.models, unit);
  const SourcedHorn horn = resolve_horn(options.horn, unit);

  std::vector<float> frequencies;
  for (int32_t n = 0; n < band_point_count(band); ++n) frequencies.push_back(band_frequency(band, n));
  const std::vector<Finding> findings = assess_horn(horn, band, unit, false);

  const fabrication::HornDimensions dimensions = horn_dimensions_mm(horn);
  simulation::SimulationRequest request;
  for (const float f : frequencies) request.frequencies_ghz.push_back(f);
  request.level = mesh_level(options.mesh);
  request.run.threads = options.threads;
  if (!options.keep_folder.empty()) request.run.keep_folder = options.keep_folder;
  request.run.memory_limit_bytes = simulation::available_memory_bytes().value_or(0);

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

    const SimulationReport report = simulation_report(result, horn.design.horn, models, findings);
    switch (options.output.output_format()) {
      case Format::text:
        write_output(options.output.output_path, simulation_text(report));
        break;
      case Format::json: {
        Json inputs = horn.inputs;
        inputs["band_GHz"] = Json{{"start", band.start_ghz}, {"stop", band.stop_ghz}, {"step", band.step_ghz}};
        if (report.named) {
          inputs["models"] = Json::array();
          for (const GainModel model : report.models) inputs["models"].push_back(gain_model_name(model));
        }
        if (models.has(GainModel::range))
          inputs["range"] = exact(from_inches(static_cast<float>(models.settings.range_inches), unit));
        write_output(options.output.output_path, simulation_json(report, inputs, unit));
        break;
      }
      case Format::csv:
        std::cerr << findings_for_stderr(report.findings);
        write_output(options.output.output_path, simulation_csv(report, options.cuts));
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
  add_model_options(*command, options->models);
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
      "fine 25/160; across those walls a mesh line follows the wall at every step. On the README's horn\n"
      "(WR-90, 20 dB) run at 12 GHz alone the directivity was 20.05, 19.93 and 19.94 dBi: coarse 0.12 dB\n"
      "above normal, normal 0.01 dB below fine. Run over 10 to 14 GHz, normal stands within 0.02 dB of fine\n"
      "and coarse within 0.05 dB of normal at every frequency. On one core that horn takes, over 10 to 14 GHz,\n"
      "2 min (coarse), 4 min (normal) or 10 min (fine).\n"
      "With --model, each chosen gain model's directivity and beamwidths stand beside openEMS's, one column set\n"
      "per model named by it; classical is the aperture model above, the default.\n"
      "Exit status 4 when openEMS is not installed (Debian package openems), 6 when the solver fails.\n"
      "Example: kalven-kit simulate --guide WR-90 --freq 12GHz --gain 20 --band 10:14:1 --mesh normal");
  command->callback([options] { simulate(*options); });
}

}  // namespace kalven::kit
