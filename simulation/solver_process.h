// The openEMS programs run as child processes: each in its own process
// group, so that a crash or an interrupt cannot take the caller down and an
// interrupt reaches every process the solver started.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kalven::simulation {

// The solver program cannot be found or started.
struct SolverMissing : std::runtime_error {
  explicit SolverMissing(const std::string& program)
      : std::runtime_error("cannot run '" + program + "'"), program(program) {}
  std::string program;
};

// The solver ended with a failure; `last_message` is the last line it printed.
struct SolverFailed : std::runtime_error {
  SolverFailed(const std::string& program, const std::string& last_message)
      : std::runtime_error(program + " failed: " + last_message), last_message(last_message) {}
  std::string last_message;
};

// SIGINT or SIGTERM arrived during the run: the solver's group was stopped.
struct SolverInterrupted : std::runtime_error {
  explicit SolverInterrupted(int signal_number)
      : std::runtime_error("interrupted"), signal_number(signal_number) {}
  int signal_number;
};

// The program's path: `name` looked up along PATH unless it holds a '/'.
// Nothing when it is not there or not executable.
std::optional<std::filesystem::path> find_program(std::string_view name);

// Runs `program` with `arguments` in `folder`, its stdout and stderr merged
// and handed line by line to `on_line`. While it runs, SIGINT and SIGTERM
// stop the child's whole process group (SIGTERM, then SIGKILL after a grace
// time) and throw SolverInterrupted once it has ended; the caller's handlers
// are restored on return. Throws SolverMissing when the program cannot be
// started and SolverFailed when it exits with a nonzero status or on a signal.
void run_solver(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& folder, const std::function<void(std::string_view)>& on_line);

// What openEMS reports while it steps: "[@ 4s] Timestep: 594 || Speed: ...
// || Energy: ~3.2e-14 (- 0.00dB)".
struct SolverProgress {
  int64_t timestep;
  double elapsed_s;
  double energy_db;  // field energy relative to its peak so far, dB (0 or negative)
};

// The progress in one line of openEMS' output, or nothing for other lines.
std::optional<SolverProgress> parse_progress(std::string_view line);

}  // namespace kalven::simulation
