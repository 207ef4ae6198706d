// How a run ends. This is the one place that knows the messages and exit
// statuses of the stop, the fatal errors, the math errors and the interrupts.
#include "textio/run.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <string>

#include "textio/interrupts.h"
#include "textio/profile.h"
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

std::string fatal_message(const RunEnd& end) {
  std::string message;
  if (!end.system_reason.empty()) message = std::string(kRunTimeTag) + ": " + end.system_reason + "\n";
  for (const FatalMessage& entry : kFatalMessages)
    if (entry.error == end.error)
      message += run_time_line("severe", static_cast<int32_t>(end.error), fill_in(entry.text, end.unit, end.file_name));
  return message;
}

int fatal_status(FatalError error) {
  const auto number = static_cast<uint32_t>(error);
  const uint32_t status = kProfile == Profile::primary ? kFatalStatusBase + number : number;
  return static_cast<int>(status & kStatusBits);
}

std::string math_error_message(const MathError& error) {
  std::string message = "\n";
  for (const MathKindName& kind : kMathKinds) {
    if (kind.kind != error.kind) continue;
    message += "run-time error M" + std::to_string(kind.number) + ": MATH\n";
    message += "- " + std::string(kMathFunctionNames[static_cast<size_t>(error.function)]) + ": " +
               std::string(kind.word) + " error\n";
  }
  return message;
}

// Nothing is left to report a failure of standard error to.
void write_error_stream(std::string_view bytes) { write_all(STDERR_FILENO, bytes); }

// The run whose destinations an interrupt closes; set while a run lives.
Run* volatile live_run = nullptr;

// The interrupt lines, composed before any interrupt can arrive.
std::array<std::string, kInterrupts.size()> interrupt_lines;

void on_interrupt(int signal_number) {
  for (size_t i = 0; i < kInterrupts.size(); ++i) {
    if (kInterrupts[i].signal_number != signal_number) continue;
    write_error_stream(interrupt_lines[i]);
    if (Run* run = live_run) run->close_destinations();
    ::_exit(kInterrupts[i].status);
  }
}

// Ctrl-C, Ctrl-Break and the closing of the console window end the run with
// an "error (200)" line and status 0, 1, 2.
void install_interrupt_handlers() {
  for (size_t i = 0; i < kInterrupts.size(); ++i)
    interrupt_lines[i] = run_time_line("error", kInterruptErrorNumber,
                                       "program aborting due to " + std::string(kInterrupts[i].event) + " event");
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

// Whether interrupts are held until the next run begins; set only while
// they are blocked, so no handler reads it while it changes.
volatile sig_atomic_t held_for_good = 0;

}  // namespace

sigset_t interrupt_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const Interrupt& interrupt : kInterrupts) sigaddset(&signals, interrupt.signal_number);
  return signals;
}

void hold_interrupts_for_good() {
  const sigset_t signals = interrupt_signals();
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  held_for_good = 1;
}

bool interrupts_held_for_good() { return held_for_good != 0; }

void release_interrupts() {
  held_for_good = 0;
  const sigset_t signals = interrupt_signals();
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

Run::Run(std::span<const char* const> report_name_arguments, int input_fd, int output_fd)
    : output_(output_fd), input_(output_, input_fd), console_{output_, input_}, report_(report_name_arguments) {
  live_run = this;
  install_interrupt_handlers();
  release_interrupts();
}

Run::~Run() {
  hold_interrupts_for_good();
  live_run = nullptr;
}

void Run::close_destinations() {
  output_.close();
  report_.close();
}

int Run::carry_out(const RunEnd& end) {
  hold_interrupts_for_good();
  int status = kStopStatus;
  switch (end.kind) {
    case RunEnd::Kind::stop:
      if constexpr (kProfile == Profile::primary) {
        static constexpr LayoutItem kStopLine[] = {lit(" Stop - Program terminated.")};
        try {
          write_console(console_, kStopLine);
        } catch (const RunEnded& failed_write) {
          return carry_out(failed_write.end());  // the stop line could not be shown: that error ends the run
        }
      }
      break;
    case RunEnd::Kind::fatal:
      write_error_stream(fatal_message(end));
      status = fatal_status(end.error);
      break;
    case RunEnd::Kind::math_error:
      write_error_stream(math_error_message(end.math));
      status = kMathErrorStatus;
      break;
  }
  close_destinations();
  return status;
}

}  // namespace kalven::textio
