// Every way a run ends: the stop, a fatal input or output error, a math error
// and an interrupt from the console.
//
// Below main nothing ends the process: a stop, a fatal error or a math error
// is thrown as RunEnded and travels up to main, where Run::carry_out writes
// its lines and gives the exit status. Interrupts are the one exception:
// their handler, async-signal-safe, ends the process itself, at once or,
// when the interrupt arrives while a record is being written, at the end of
// that record. This is the one place that knows the messages and exit
// statuses.
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "core/checked_math.h"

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

// How a run ended, as carried from where it happened up to main.
struct RunEnd {
  enum class Kind { stop, fatal, math_error };
  Kind kind = Kind::stop;
  // A fatal error: its number, the unit and file it names, and the operating
  // system's text shown before an open failure.
  FatalError error{};
  int32_t unit = 0;
  std::string file_name;
  std::string system_reason;
  // A math error: the function and what went wrong.
  MathError math{};
};

class RunEnded final : public std::exception {
 public:
  explicit RunEnded(RunEnd end) : end_(std::move(end)) {}
  const RunEnd& end() const { return end_; }
  const char* what() const noexcept override { return "the run has ended"; }

 private:
  RunEnd end_;
};

// The driver's stop.
[[noreturn]] void stop();

// A fatal error naming `unit` and `file_name`.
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
// functions: in the primary profile it ends the run with a math error; in
// the alternate profile it returns and the arithmetic carries the NaN or
// infinity on.
void math_error(const MathError& error);

// Keeps an interrupt from landing in the middle of a record: while a guard
// lives, an interrupt waits, and it is carried out when the last guard ends.
// Once the run is ending, interrupts are ignored.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

}  // namespace kalven::textio
