#include "textio/run_end.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <string>

#include "textio/console.h"
#include "textio/profile.h"
#include "textio/report_file.h"
#include "textio/write_all.h"

namespace kalven::textio {
namespace {

// The tag at the head of every fatal and interrupt line.
constexpr std::string_view kRunTimeTag = "kalven";

constexpr int kStopStatus = 0;
constexpr int kMathErrorStatus = 3;
// A fatal error n ends the primary profile with 0xC0000000 + n; the
// platform keeps the low eight bits of a status.
constexpr uint32_t kFatalStatusBase = 0xC0000000u;
constexpr uint32_t kStatusBits = 0xFFu;

struct FatalMessage {
  FatalError error;
  std::string_view text;  // %d: the unit number, %s: the file name
};

constexpr std::array kFatalMessages = {
    FatalMessage{FatalError::end_of_file, "end-of-file during read, unit %d, file %s"},
    FatalMessage{FatalError::open_failure, "open failure, unit %d, file %s"},
    FatalMessage{FatalError::write_failed, "error during write, unit %d, file %s"},
    FatalMessage{FatalError::no_such_device, "no such device, unit %d, file %s"},
    FatalMessage{FatalError::bad_file_name, "file name specification error, unit %d, file %s"},
    FatalMessage{FatalError::write_to_read_only, "write to READONLY file, unit %d, file %s"},
    FatalMessage{FatalError::syntax, "list-directed I/O syntax error, unit %d, file %s"},
    FatalMessage{FatalError::conversion, "input conversion error, unit %d, file %s"},
    FatalMessage{FatalError::access_denied, "access not allowed"},
    FatalMessage{FatalError::file_not_found, "file not found"},
    FatalMessage{FatalError::too_many_files, "too many open files"},
};

struct MathKindName {
  MathErrorKind kind;
  int32_t number;
  std::string_view word;
};

constexpr std::array kMathKinds = {
    MathKindName{MathErrorKind::domain, 6201, "DOMAIN"},
    MathKindName{MathErrorKind::singularity, 6202, "SING"},
    MathKindName{MathErrorKind::total_loss, 6203, "TLOSS"},
};

constexpr std::array<std::string_view, 4> kMathFunctionNames = {"sqrt", "log", "sin", "cos"};

// The number of every interrupt line.
constexpr int32_t kInterruptErrorNumber = 200;

struct Interrupt {
  int signal_number;
  std::string_view event;
  int status;
};

constexpr std::array kInterrupts = {
    Interrupt{SIGINT, "control-C", 0},
    Interrupt{SIGQUIT, "control-BREAK", 1},
    Interrupt{SIGHUP, "window-CLOSE", 2},
};

// "<tag>: <severity> (<number>): <text>" and a line feed.
std::string run_time_line(std::string_view severity, int32_t number, std::string_view text) {
  std::string line(kRunTimeTag);
  line += ": ";
  line += severity;
  line += " (" + std::to_string(number) + "): ";
  line += text;
  line += '\n';
  return line;
}

std::string fill_in(std::string_view text, int32_t unit, std::string_view file_name) {
  std::string filled;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 'd' || text[i + 1] == 's')) {
      filled += text[i + 1] == 'd' ? std::to_string(unit) : std::string(file_name);
      ++i;
    } else {
      filled += text[i];
    }
  }
  return filled;
}

// Nothing is left to report a failure of standard error to.
void write_error_stream(std::string_view bytes) { write_all(STDERR_FILENO, bytes); }

sigset_t interrupt_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const Interrupt& interrupt : kInterrupts) sigaddset(&signals, interrupt.signal_number);
  return signals;
}

// From here on the run ends one way only: no interrupt can start a second end.
void hold_interrupts() {
  const sigset_t signals = interrupt_signals();
  sigprocmask(SIG_BLOCK, &signals, nullptr);
}

// Closes the console (ending a line that waits for its end) and the report
// file with every line written so far. Safe inside a signal handler.
void close_destinations() {
  console_output().close();
  report_file().close();
}

[[noreturn]] void end_process(int status) {
  close_destinations();
  ::_exit(status);
}

// The interrupt lines, composed before any interrupt can arrive.
std::array<std::string, kInterrupts.size()> interrupt_lines;

void on_interrupt(int signal_number) {
  for (size_t i = 0; i < kInterrupts.size(); ++i) {
    if (kInterrupts[i].signal_number != signal_number) continue;
    write_error_stream(interrupt_lines[i]);
    end_process(kInterrupts[i].status);
  }
}

}  // namespace

void stop() {
  hold_interrupts();
  if constexpr (kProfile == Profile::primary) {
    static constexpr LayoutItem kStopLine[] = {lit(" Stop - Program terminated.")};
    write_console(kStopLine);
  }
  end_process(kStopStatus);
}

void fatal(FatalError error, int32_t unit, std::string_view file_name, std::string_view system_reason) {
  hold_interrupts();
  std::string message;
  if (!system_reason.empty()) message = std::string(kRunTimeTag) + ": " + std::string(system_reason) + "\n";
  for (const FatalMessage& entry : kFatalMessages)
    if (entry.error == error) message += run_time_line("severe", static_cast<int32_t>(error), fill_in(entry.text, unit, file_name));
  write_error_stream(message);
  const auto number = static_cast<uint32_t>(error);
  const uint32_t status = kProfile == Profile::primary ? kFatalStatusBase + number : number;
  end_process(static_cast<int>(status & kStatusBits));
}

void math_error(const MathError& error) {
  if constexpr (kProfile == Profile::alternate) return;  // the arithmetic carries NaN and infinities on
  hold_interrupts();
  std::string message = "\n";
  for (const MathKindName& kind : kMathKinds) {
    if (kind.kind != error.kind) continue;
    message += "run-time error M" + std::to_string(kind.number) + ": MATH\n";
    message += "- " + std::string(kMathFunctionNames[static_cast<size_t>(error.function)]) + ": " +
               std::string(kind.word) + " error\n";
  }
  write_error_stream(message);
  end_process(kMathErrorStatus);
}

// Ctrl-C (SIGINT), Ctrl-Break (SIGQUIT) and the closing of the console
// window (SIGHUP) end the run with an "error (200)" line and status 0, 1, 2.
void install_interrupt_handlers() {
  for (size_t i = 0; i < kInterrupts.size(); ++i)
    interrupt_lines[i] = run_time_line("error", kInterruptErrorNumber, "program aborting due to " + std::string(kInterrupts[i].event) + " event");
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_mask = interrupt_signals();
  for (const Interrupt& interrupt : kInterrupts) sigaction(interrupt.signal_number, &action, nullptr);
  // A closed output pipe and a file grown past its size limit are failed
  // writes (error 38), not signals that kill the process.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void begin_run(std::span<const char* const> report_name_arguments) {
  begin_console_run();
  begin_report_run(report_name_arguments);
  install_interrupt_handlers();
}

InterruptGuard::InterruptGuard() {
  const sigset_t signals = interrupt_signals();
  sigprocmask(SIG_BLOCK, &signals, &saved_mask_);
}

InterruptGuard::~InterruptGuard() { sigprocmask(SIG_SETMASK, &saved_mask_, nullptr); }

}  // namespace kalven::textio
