// kalven-kit simulate: the horn checked full-wave with the openEMS FDTD
// solver, on one mesh level or a study of three, its figures with their
// uncertainty beside the chosen gain models'.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "kit/document_output.h"
#include "kit/horn_documents.h"
#include "kit/output_file.h"
#include "kit/simulation_report.h"
#include "kit/subcommands.h"
#include "kit/warnings.h"
#include "simulation/horn_simulation.h"

namespace kalven::kit {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSolverPackage = "openems";  // Debian's package of openEMS
constexpr std::string_view kStudy = "study";
// Threads beyond this many per core only wait on each other.
constexpr int kMostThreadsPerCore = 4;

// hardware_concurrency may return 0 when the count is unknown; the floor of 1 keeps the default
// thread count and the limit in check_options usable.
int machine_cores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

struct SimulateOptions {
  HornSourceOptions horn;
  std::string band;
  std::string mesh = "normal";
  int threads = machine_cores();
  OutputOptions output;
  std::optional<std::string> keep_folder;
  std::optional<std::string> export_folder;
  bool cuts = false;
  bool progress = false;
  ModelOptionsText models;
};

// Built from the same level names that simulate looks up again, so a name that passes the option's
// check resolves to a level, apart from study, which simulate handles on its own.
std::vector<std::string> mesh_choices() {
  std::vector<std::string> names;
  for (const simulation::MeshLevel level : simulation::kMeshLevels) names.emplace_back(simulation::mesh_level_name(level));
  names.emplace_back(kStudy);
  return names;
}

// The progress line: on a terminal rewritten in place, otherwise one line
// per report; a study's levels side by side share it.
class ProgressLine {
 public:
  // The terminal test is on standard error because that is where the line goes; standard output
  // may be redirected without changing how the line is drawn.
  explicit ProgressLine(bool shown) : shown_(shown), terminal_(isatty(STDERR_FILENO) != 0) {}
  void operator()(std::string_view label, const simulation::RunProgress& progress) {
    if (!shown_) return;
    std::string text;
    if (progress.stage == simulation::RunProgress::Stage::transforming) {
      text = "openEMS done; computing the far field";
    } else {
      text = "openEMS: time step " + std::to_string(progress.solver.timestep) + ", energy " +
             fixed_text(progress.solver.energy_db, 1) + " dB (ends at " + fixed_text(progress.end_energy_db, 0) + " dB)";
      if (progress.remaining_s) text += ", about " + duration_text(*progress.remaining_s) + " left";
    }
    if (!label.empty()) text = std::string(label) + " mesh, " + text;
    // Each label keeps its newest text, so a report from one mesh redraws the others' states too.
    // The map sorts by label, which fixes the places: coarse, fine, normal. A single run has the
    // empty label and one entry.
    latest_[std::string(label)] = text;
    if (terminal_) {
      std::string line;
      for (const auto& [name, state] : latest_) line += (line.empty() ? "" : "; ") + state;
      // The return and the erase sequence wipe the old line first, or a shorter text would leave
      // the tail of a longer one.
      std::cerr << "\r\033[K" << line << std::flush;
      open_ = true;
    } else {
      std::cerr << text << '\n';
    }
  }
  // Erases the open line so that an error message or the results start on a clean one. Off a
  // terminal open_ stays false and nothing is written; a second call does nothing either.
  void finish() {
    if (open_) std::cerr << "\r\033[K" << std::flush;
    open_ = false;
  }

 private:
  bool shown_;
  bool terminal_;
  bool open_ = false;
  std::map<std::string, std::string> latest_;
};

// A folder the command is to fill (--keep, --export): made when missing; one
// that exists must be an empty folder, so no file of the user's is replaced.
fs::path fresh_folder(const std::string& option, const std::string& path) {
  if (path.empty()) throw CommandError(kUsageError, option + ": a folder is needed");
  // The error_code forms keep the filesystem calls from throwing, so a missing path is a plain
  // answer here and failures come out as a CommandError with the user's path in it.
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) throw CommandError(kFileError, "cannot use '" + path + "': it is not a folder");
    if (!fs::is_empty(path, error)) {
      throw CommandError(kFileError, "'" + path + "' is not empty: " + option + " fills a new or empty folder only");
    }
  } else {
    fs::create_directories(path, error);
    if (error) throw CommandError(kFileError, "cannot create '" + path + "': " + error.message());
  }
  // Making files in a folder takes both write and search permission. This also covers a folder
  // that was already there, and finds the problem before the solver starts.
  if (::access(path.c_str(), W_OK | X_OK) != 0) {
    throw CommandError(kFileError, "cannot write in '" + path + "': " + std::strerror(errno));
  }
  return path;
}

// The options that cannot go together, and the values no run could take.
void check_options(const SimulateOptions& options) {
  // Runs first in simulate, so a wrong combination is refused before the horn is resolved or a
  // folder or file is made.
  const Format format = options.output.output_format();
  if (options.cuts && format != Format::csv) throw CommandError(kUsageError, "--cuts: only with --format csv");
  if (options.threads < 1) throw CommandError(kUsageError, "--threads: at least 1");
  // On 8 cores 32 threads pass and 33 are refused.
  if (options.threads > kMostThreadsPerCore * machine_cores()) {
    throw CommandError(kUsageError, "--threads: at most " + std::to_string(kMostThreadsPerCore * machine_cores()) +
                                        " on this machine of " + std::to_string(machine_cores()) + " cores");
  }
  // An export runs no solver and has no report, so options that shape a report or keep a run's
  // files are refused rather than ignored.
  if (options.export_folder) {
    if (options.keep_folder) throw CommandError(kUsageError, "--keep: not with --export, which runs nothing");
    if (!options.output.output_path.empty()) {
      throw CommandError(kUsageError, "-o: not with --export, which writes its model to the folder");
    }
    if (format != Format::text) {
      throw CommandError(kUsageError, "--format: not with --export, which writes its model to the folder");
    }
    if (options.mesh == kStudy) {
      throw CommandError(kUsageError, "--mesh study: --export writes one level's model; choose coarse, normal or fine");
    }
  }
}

// Keeps a finished run's results when their output cannot be written: in a
// new file of the temporary folder, which the error names.
[[noreturn]] void keep_results_aside(const FileError& failure, const std::string& bytes, Format format) {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string suffix = format == Format::json ? ".json" : format == Format::csv ? ".csv" : ".txt";
  std::string path =
      std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/kalven-simulate-results-XXXXXX" + suffix;
  // mkstemps fills in the X's in place, which is why path is a mutable string, and needs the
  // suffix length to find them. It creates a file of a new name, so an earlier run's saved results
  // are not overwritten.
  const int descriptor = ::mkstemps(path.data(), static_cast<int>(suffix.size()));
  if (descriptor >= 0) {
    std::string_view rest = bytes;
    bool written = true;
    // write may take only part of the bytes or be interrupted by a signal: the loop drops what was
    // taken and goes on, and retries on EINTR. Another error, or a count of 0, ends it.
    while (!rest.empty() && written) {
      const ssize_t count = ::write(descriptor, rest.data(), rest.size());
      if (count < 0 && errno == EINTR) continue;
      written = count > 0;
      if (written) rest.remove_prefix(static_cast<size_t>(count));
    }
    // close stands first in the condition so that the descriptor is closed even after a failed
    // write; its own failure counts too, since a late write error can show up there.
    written = ::close(descriptor) == 0 && written;
    // Success here is still an error for the command: the requested output was not written, so the
    // original message goes on with the path added. A partial copy is removed and the original
    // error thrown alone.
    if (written) throw FileError(std::string(failure.what()) + "; the results are kept in " + path);
    ::unlink(path.c_str());
  }
  throw failure;
}

// Writes the finished run's output, opened before the run.
void put_out_results(OutputFile& output, const std::string& bytes, Format format) {
  // Both steps are inside the try: a failure in write or in commit sends the same complete bytes
  // to keep_results_aside, which does not return.
  try {
    output.write(bytes);
    output.commit();
  } catch (const FileError& failure) {
    keep_results_aside(failure, bytes, format);
  }
}

std::string report_bytes(const SimulationReport& report, const SimulateOptions& options, const SourcedHorn& horn,
                         const Band& band, const ModelChoice& models, const LengthUnit& unit) {
  switch (options.output.output_format()) {
    case Format::text:
      return simulation_text(report);
    case Format::json: {
      Json inputs = horn.inputs;
      inputs["band_GHz"] = Json{{"start", band.start_ghz}, {"stop", band.stop_ghz}, {"step", band.step_ghz}};
      inputs["mesh"] = options.mesh;
      inputs["models"] = Json::array();
      for (const GainModel model : report.models) inputs["models"].push_back(gain_model_name(model));
      if (models.has(GainModel::range))
        inputs["range"] = exact(from_inches(static_cast<float>(models.settings.range_inches), unit));
      return simulation_json(report, inputs, unit);
    }
    case Format::csv:
      // The CSV has no place for findings, so they go to standard error here; the text and JSON
      // outputs carry them inside.
      std::cerr << findings_for_stderr(report.findings);
      return simulation_csv(report, options.cuts);
  }
  return {};
}

// Goes from options to output in stages: the command-line values are parsed and resolved first,
// then the folder or output file is made ready, then the solver runs, then the report is written.
// The try turns the simulation library's exceptions into the command's exit codes.
void simulate(const SimulateOptions& options) {
  check_options(options);
  const LengthUnit unit = options.output.unit();
  const Band band = value_or_usage_error(parse_band(options.band), "--band");
  const ModelChoice models = resolve_models(options.models, unit);
  const SourcedHorn horn = resolve_horn(options.horn, unit);
  const std::vector<Finding> findings = assess_horn(horn, band, unit, false);
  const fabrication::HornDimensions dimensions = horn_dimensions_mm(horn);

  simulation::SimulationRequest request;
  for (int32_t n = 0; n < band_point_count(band); ++n) request.frequencies_ghz.push_back(band_frequency(band, n));
  const bool study = options.mesh == kStudy;
  // The lookup is dereferenced unchecked because the option's IsMember check has let only known
  // names through. For a study the level is fine, and that is the mesh the memory error below
  // names.
  request.level = study ? simulation::MeshLevel::fine : *simulation::mesh_level_named(options.mesh);
  request.run.threads = options.threads;
  request.run.memory_limit_bytes = simulation::available_memory_bytes().value_or(0);

  try {
    fabrication::check_dimensions(dimensions);
    if (options.export_folder) {
      std::ostringstream written;
      const fs::path folder = fresh_folder("--export", *options.export_folder);
      for (const auto& file : simulation::export_model(dimensions, request, folder)) written << file.string() << '\n';
      std::cout << written.str();
      // Export ends here: no output file is opened and no solver started.
      return;
    }
    if (options.keep_folder) request.run.keep_folder = fresh_folder("--keep", *options.keep_folder);
    // The output is opened before the run: a target that cannot be written
    // is found out before the solver's minutes or hours.
    OutputFile output(options.output.output_path);

    ProgressLine progress(options.progress || isatty(STDERR_FILENO) != 0);
    std::vector<simulation::SimulationResult> results;
    try {
      // Both branches fill the same vector, with one result or one per mesh, so the report has a
      // single way in; it takes more than one result as a study.
      if (study) {
        simulation::StudyResult run = simulation::simulate_study(
            dimensions, request, [&](simulation::MeshLevel level, const simulation::RunProgress& p) {
              progress(simulation::mesh_level_name(level), p);
            });
        results = std::move(run.levels);
      } else {
        results.push_back(
            simulation::simulate(dimensions, request, [&](const simulation::RunProgress& p) { progress("", p); }));
      }
    } catch (...) {
      // The line is cleared before the exception leaves, or the error message would be appended to
      // it.
      progress.finish();
      throw;
    }
    progress.finish();

    // The report holds these pointers and others into the results' frequencies, so results must
    // neither grow nor go away until report_bytes has made the output.
    std::vector<const simulation::SimulationResult*> levels;
    for (const simulation::SimulationResult& result : results) levels.push_back(&result);
    const SimulationReport report = simulation_report(levels, horn.design.horn, models, findings);
    put_out_results(output, report_bytes(report, options, horn, band, models, unit), options.output.output_format());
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
    // Reached only if the raise did not end the process, as when the signal is blocked.
    throw CommandError(kSolverError, "interrupted");
  } catch (const simulation::MemoryTooLarge& error) {
    throw CommandError(kUsageError, std::string(error.what()) + " at the " + std::string(simulation::mesh_level_name(request.level)) +
                                        " mesh: choose a coarser mesh or a lower highest frequency");
  } catch (const std::invalid_argument& error) {
    throw CommandError(kUsageError, std::string("cannot simulate this horn: ") + error.what());
  } catch (const FileError&) {
    // Passed on unchanged, and ahead of the std::runtime_error handler, which would report an
    // error derived from that class as the solver's.
    throw;
  } catch (const CommandError&) {
    throw;
  } catch (const std::runtime_error& error) {
    throw CommandError(kSolverError, error.what());
  }
}

}  // namespace

void add_simulate_command(CLI::App& app) {
  // Shared because the options must outlive this function: CLI11 writes into the fields while it
  // parses, and the callback's copy of the pointer keeps them alive until then.
  auto options = std::make_shared<SimulateOptions>();
  CLI::App* command = app.add_subcommand(
      "simulate", "Check a horn full-wave with the openEMS FDTD solver, side by side with the gain models");
  add_horn_source_options(*command, options->horn);
  command->add_option("--band", options->band, "Band START:STOP:STEP in GHz, such as 10:14:1")->required();
  command->add_option("--mesh", options->mesh,
                      "Mesh: coarse, normal or fine, or study: all three, each figure with its uncertainty")
      ->check(CLI::IsMember(mesh_choices()))
      ->capture_default_str();
  command->add_option("--threads", options->threads, "Threads of the solver (default: the machine's cores)")
      ->capture_default_str();
  add_model_options(*command, options->models);
  add_output_options(*command, options->output);
  command->add_flag("--cuts", options->cuts, "With --format csv: the E- and H-plane cuts instead of the figures");
  command->add_option("--keep", options->keep_folder,
                      "Run in this new or empty folder and keep the solver's files (a study: a subfolder per mesh)");
  command->add_option("--export", options->export_folder,
                      "Write the model (openEMS XML, nf2ff XML, run.sh, README) to this new or empty folder "
                      "without running it");
  command->add_flag("--progress", options->progress,
                    "Report the solver's progress on standard error even when it is not a terminal");
  command->footer(
      "The model: a quarter of the horn (two symmetry planes), perfectly conducting walls from a straight guide\n"
      "through the flare, a TE-10 port one guide wavelength before the throat, air and an absorbing boundary\n"
      "around the aperture, and a near-field box whose fields the far-field transform takes. Meshes, in cells\n"
      "per wavelength at the highest frequency (along the axes / across the sloped E-plane walls): coarse\n"
      "14/56, normal 20/80, fine 28/112, every other length the same at each. A figure's +- is the mesh's\n"
      "typical uncertainty on the reference designs, or with --mesh study this horn's own: the grid\n"
      "convergence index of the three meshes (the coarse and normal ones side by side on two cores). The\n"
      "energy balance is the radiated power over the power the horn accepts; a balance off by more than 1 %\n"
      "is a warning, by more than 2 % the figures are not to be trusted. Measured accuracy: docs/accuracy.md.\n"
      "With --model, each chosen gain model's directivity and beamwidths stand beside openEMS's, one column set\n"
      "per model named by it; classical, the aperture model, is the default.\n"
      "Exit status 4 when openEMS is not installed (Debian package openems), 6 when the solver fails.\n"
      "Example: kalven-kit simulate --guide WR-90 --freq 12GHz --gain 20 --band 10:14:1 --mesh study");
  command->callback([options] { simulate(*options); });
}

}  // namespace kalven::kit
