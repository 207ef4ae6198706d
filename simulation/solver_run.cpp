/*
 * Takes a solver model through a complete openEMS run. The constructor does the work and blocks
 * until the child ends: it checks the settings and finds the program before it touches the disk,
 * writes the model into the working folder and starts the solver there. Each line the solver
 * prints goes through a tracker, which turns progress reports into an estimate of the time left
 * and hands both to the caller's handler. Unless the folder is to be kept, it goes with the
 * object, so results must be read before then.
 */
#include "simulation/solver_run.h"

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "simulation/openems_xml.h"

namespace kalven::simulation {

namespace {

constexpr int64_t kBytesPerKib = 1024;

// A fresh folder under the temporary directory ($TMPDIR or /tmp).
std::filesystem::path fresh_folder() {
  const char* tmpdir = std::getenv("TMPDIR");
  // mkdtemp writes the chosen name over the X's in this string, so it must be modifiable and is
  // itself the result. An empty TMPDIR counts as unset.
  std::string pattern =
      (std::filesystem::path(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") / "kalven-simulate-XXXXXX")
          .string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a working folder in " + pattern);
  return pattern;
}

// Reports no error: it runs in a destructor and while another exception is being handled, where a
// throw would end the program or hide the first failure.
void remove_folder(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

std::filesystem::path program_path(const std::string& name) {
  const std::optional<std::filesystem::path> found = find_program(name);
  if (!found) throw SolverMissing(name);
  return *found;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Tracks the solver's reports from the energy's peak on for the estimate of the time left.
class ProgressTracker {
 public:
  ProgressTracker(double end_db, const ProgressHandler& on_progress) : end_db_(end_db), on_progress_(on_progress) {}
  void line(std::string_view text) {
    const std::optional<SolverProgress> progress = parse_progress(text);
    if (!progress) return;
    timesteps_ = progress->timestep;
    // The >= moves the start on to the last report at the peak: for 0, 0 and -5 dB it is the
    // second, so time spent at the peak does not flatten the slope.
    if (!since_ || progress->energy_db >= since_->energy_db) since_ = *progress;  // the peak so far
    on_progress_({RunProgress::Stage::solving, *progress, end_db_, estimate_remaining_s(*since_, *progress, end_db_)});
  }
  int64_t timesteps() const { return timesteps_; }

 private:
  double end_db_;
  const ProgressHandler& on_progress_;
  std::optional<SolverProgress> since_;
  int64_t timesteps_ = 0;
};

}  // namespace

MemoryTooLarge::MemoryTooLarge(int64_t needed, int64_t available)
    : std::runtime_error("the model needs about " + gigabytes(needed) + " of memory and " + gigabytes(available) +
                         " are available"),
      needed_bytes(needed),
      available_bytes(available) {}

std::string gigabytes(int64_t bytes) {
  std::ostringstream text;
  text.precision(2);
  text << std::fixed << static_cast<double>(bytes) / 1e9 << " GB";
  return text.str();
}

void write_file(const std::filesystem::path& file, const std::function<void(std::ostream&)>& write) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  write(out);
  // Flushing before the test brings out errors of data still buffered; a file that could not be
  // opened fails the same test.
  out.flush();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::string> openems_arguments(int threads) {
  return {std::string(kModelFileName), "--engine=multithreaded", "--numThreads=" + std::to_string(threads)};
}

std::optional<int64_t> available_memory_bytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  int64_t kib = 0;
  std::string unit;
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return kib * kBytesPerKib;
  }
  return std::nullopt;
}

std::optional<double> estimate_remaining_s(const SolverProgress& since, const SolverProgress& latest, double end_db) {
  // The energy of a radiating model falls about exponentially once the
  // pulse has passed: a straight line in dB against time.
  constexpr double kSmallestDecayDb = 3.0;
  const double fallen = since.energy_db - latest.energy_db;
  const double elapsed = latest.elapsed_s - since.elapsed_s;
  if (fallen < kSmallestDecayDb || !(elapsed > 0.0)) return std::nullopt;
  // From 0 dB at 10 s to -20 dB at 30 s the energy falls 1 dB/s; with the end at -60 dB, 40 dB and
  // so 40 s remain. Past the end level the result is held at 0.
  return std::max(0.0, (latest.energy_db - end_db) * elapsed / fallen);
}

SolverRun::SolverRun(const SolverModel& model, const RunSettings& settings, const ProgressHandler& on_progress)
    : kept_(settings.keep_folder.has_value()),
      cells_(cell_count(model)),
      memory_bytes_(estimated_memory_bytes(model)),
      solver_seconds_(0.0) {
  if (settings.threads < 1) throw std::invalid_argument("the solver needs at least one thread");
  if (settings.memory_limit_bytes > 0 && memory_bytes_ > settings.memory_limit_bytes) {
    throw MemoryTooLarge(memory_bytes_, settings.memory_limit_bytes);
  }
  const std::filesystem::path openems = program_path(settings.openems_program);
  if (kept_) {
    std::filesystem::create_directories(*settings.keep_folder);
    folder_ = *settings.keep_folder;
  } else {
    folder_ = fresh_folder();
  }
  try {
    write_file(folder_ / kModelFileName, [&](std::ostream& out) { write_openems_xml(out, model); });
    const auto start = std::chrono::steady_clock::now();
    ProgressTracker tracker(model.end_energy_db, on_progress);
    run_solver(openems, openems_arguments(settings.threads), folder_,
               [&](std::string_view line) { tracker.line(line); });
    solver_seconds_ = seconds_since(start);
    timesteps_ = tracker.timesteps();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so a fresh folder has to
    // be removed here.
    if (!kept_) remove_folder(folder_);
    throw;
  }
}

SolverRun::~SolverRun() {
  if (!kept_) remove_folder(folder_);
}

}  // namespace kalven::simulation
