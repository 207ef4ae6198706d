// Every way a run ends: the stop, a fatal input or output error, a math error
// and an interrupt from the console. This is the one place that knows the
// messages and exit statuses; each of these closes the console and the
// report file with every line written so far and ends the process.
#pragma once

#include <signal.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "analysis/checked_math.h"

namespace kalven::textio {

// Unit numbers that the fatal messages name.
inline constexpr int32_t kConsoleInputUnit = 5;
inline constexpr int32_t kConsoleOutputUnit = 6;
inline constexpr int32_t kReportUnit = 66;
inline constexpr std::string_view kConsoleInputName = "CONIN$";
inline constexpr std::string_view kConsoleOutputName = "CONOUT$";

// Fatal errors, by their message numbers.
enum class FatalError : int32_t {
  end_of_file = 24,
  open_failure = 30,
  write_failed = 38,
  no_such_device = 42,
  bad_file_name = 43,
  write_to_read_only = 47,
  syntax = 59,
  conversion = 64,
  access_denied = 600,
  file_not_found = 602,
  too_many_files = 603,
};

// Begins a run: the console and the report start afresh, the interrupt
// handlers are installed, and `report_name_arguments` (the command-line
// arguments) wait to name the report when the typed name is blank.
void begin_run(std::span<const char* const> report_name_arguments);

// The driver's stop: " Stop - Program terminated." on the console (primary
// profile), then exit status 0.
[[noreturn]] void stop();

// One "<tag>: severe (N): <text>" line on standard error, then exit.
// `system_reason` is the operating system's text, shown before an open failure.
[[noreturn]] void fatal(FatalError error, int32_t unit, std::string_view file_name,
                        std::string_view system_reason = {});

// Fatal errors of the console.
[[noreturn]] inline void console_input_fatal(FatalError error) {
  fatal(error, kConsoleInputUnit, kConsoleInputName);
}
[[noreturn]] inline void console_output_fatal(FatalError error) {
  fatal(error, kConsoleOutputUnit, kConsoleOutputName);
}

// The handler that the program installs for the checked elementary
// functions: in the primary profile it writes the math-error lines and ends
// the run with status 3; in the alternate profile it returns and the
// arithmetic carries the NaN or infinity on.
void math_error(const MathError& error);

// Keeps an interrupt from landing in the middle of a record: while a guard
// lives, the interrupt signals wait.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  sigset_t saved_mask_;
};

}  // namespace kalven::textio
