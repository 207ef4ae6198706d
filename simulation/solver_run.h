// A solver model run by openEMS in a working folder: the model written as
// model.xml, the solver run as a child process with its progress reported,
// and the folder kept while its files are read, then removed unless it was
// to be kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "simulation/solver_model.h"
#include "simulation/solver_process.h"

namespace kalven::simulation {

// The model would need more memory than the machine offers.
struct MemoryTooLarge : std::runtime_error {
  MemoryTooLarge(int64_t needed_bytes, int64_t available_bytes);
  int64_t needed_bytes;
  int64_t available_bytes;
};

// How a model is run.
struct RunSettings {
  int threads = 1;
  std::string openems_program = "openEMS";  // looked up along PATH unless it holds a '/'
  // Run in this folder and leave the solver's files there; otherwise in a
  // fresh folder under the temporary directory, removed at the end.
  std::optional<std::filesystem::path> keep_folder;
  int64_t memory_limit_bytes = 0;  // refuse a model that needs more; 0: no limit
};

// Where a run stands, for a progress line.
struct RunProgress {
  enum class Stage { solving, transforming } stage;
  SolverProgress solver;              // while solving
  double end_energy_db;               // the decay that ends the run
  std::optional<double> remaining_s;  // estimated time left of the solver
};

using ProgressHandler = std::function<void(const RunProgress&)>;

// The model's file name in a working or export folder.
inline constexpr std::string_view kModelFileName = "model.xml";

// A finished run of the solver: its folder holds the solver's files until
// the run is destroyed.
class SolverRun {
 public:
  // Runs the model. Throws std::invalid_argument for fewer than one thread,
  // MemoryTooLarge before anything runs, SolverMissing, SolverFailed and
  // SolverInterrupted (the working folder removed unless kept).
  SolverRun(const SolverModel& model, const RunSettings& settings, const ProgressHandler& on_progress);
  SolverRun(const SolverRun&) = delete;
  SolverRun& operator=(const SolverRun&) = delete;
  ~SolverRun();

  const std::filesystem::path& folder() const { return folder_; }
  int64_t cells() const { return cells_; }
  int64_t memory_bytes() const { return memory_bytes_; }  // estimated
  double solver_seconds() const { return solver_seconds_; }  // wall clock
  int64_t timesteps() const { return timesteps_; }  // the last the solver reported

 private:
  std::filesystem::path folder_;
  bool kept_;
  int64_t cells_;
  int64_t memory_bytes_;
  double solver_seconds_;
  int64_t timesteps_ = 0;
};

// Memory the machine offers now, bytes (MemAvailable of /proc/meminfo), or
// nothing when it cannot be read.
std::optional<int64_t> available_memory_bytes();

// Time left until the energy reaches `end_db`, s, extrapolated in dB against
// time from a report after the energy's peak to the latest; nothing before
// the energy has fallen at a measurable rate.
std::optional<double> estimate_remaining_s(const SolverProgress& since, const SolverProgress& latest, double end_db);

// The solver's command-line arguments for a model file in its folder.
std::vector<std::string> openems_arguments(int threads);

// Writes a file whole, throwing std::runtime_error when it cannot.
void write_file(const std::filesystem::path& file, const std::function<void(std::ostream&)>& write);

// "1.23 GB".
std::string gigabytes(int64_t bytes);

}  // namespace kalven::simulation
