// How a run ends. This is the one place that knows the messages and exit
// statuses of the stop, the fatal errors, the math errors and the interrupts.
#include "textio/run.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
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

// The state the handler reads. Only the program changes the record count;
// the handler only notes a waiting interrupt, and only while a record is
// open. A run's end sets `ignoring` before anything else.
volatile sig_atomic_t open_records = 0;       // records being written
volatile sig_atomic_t waiting_interrupt = 0;  // 1 + the index in kInterrupts of one that waits, or 0
volatile sig_atomic_t ignoring = 1;           // no run has begun, or the run is ending

// Ends the process on interrupt kInterrupts[index]. Async-signal-safe; runs
// inside the handler, or at the end of the record the interrupt waited for.
[[noreturn]] void end_by_interrupt(size_t index) {
  ignoring = 1;
  if (Run* run = live_run) run->close_on_interrupt(interrupt_lines[index]);
  ::_exit(kInterrupts[index].status);
}

void on_interrupt(int signal_number) {
  if (ignoring) return;
  for (size_t i = 0; i < kInterrupts.size(); ++i) {
    if (kInterrupts[i].signal_number != signal_number) continue;
    if (open_records == 0) end_by_interrupt(i);
    if (waiting_interrupt == 0) waiting_interrupt = static_cast<sig_atomic_t>(i + 1);  // the first one waits
    return;
  }
}

sigset_t interrupt_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const Interrupt& interrupt : kInterrupts) sigaddset(&signals, interrupt.signal_number);
  return signals;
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

}  // namespace

void begin_record() {
  open_records = open_records + 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the record's work stays after this
}

void end_record() {
  std::atomic_signal_fence(std::memory_order_seq_cst);  // ... and before this
  open_records = open_records - 1;
  if (open_records == 0 && waiting_interrupt != 0 && !ignoring)
    end_by_interrupt(static_cast<size_t>(waiting_interrupt - 1));
}

void ignore_interrupts() { ignoring = 1; }

void accept_interrupts() {
  waiting_interrupt = 0;
  ignoring = 0;
  // The interrupts may have been blocked by the process that started this one.
  const sigset_t signals = interrupt_signals();
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

Run::Run(std::span<const char* const> report_name_arguments, int input_fd, int output_fd)
    : output_(output_fd),
      input_(output_, input_fd),
      console_{output_, input_},
      report_(output_, report_name_arguments) {
  live_run = this;
  install_interrupt_handlers();
  accept_interrupts();
}

Run::~Run() {
  ignore_interrupts();
  live_run = nullptr;
}

void Run::close_destinations() {
  output_.close();
  report_.close();
}

void Run::close_on_interrupt(std::string_view line) {
  output_.try_send_unsent();  // a failure cannot be reported any more: the interrupt ends the run
  write_error_stream(line);
  close_destinations();
}

int Run::carry_out(const RunEnd& end) {
  ignore_interrupts();
  try {
    if constexpr (kProfile == Profile::primary) {
      static constexpr LayoutItem kStopLine[] = {lit(" Stop - Program terminated.")};
      if (end.kind == RunEnd::Kind::stop) write_console(console_, kStopLine);
    }
    output_.send_unsent();
  } catch (const RunEnded& failed_write) {
    return carry_out(failed_write.end());  // the console's output could not be shown: that error ends the run
  }
  // Report lines written after a console record that could not be shown go.
  if (end.kind == RunEnd::Kind::fatal && end.unit == kConsoleOutputUnit) report_.take_back_lines_after(output_.bytes_shown());
  int status = kStopStatus;
  switch (end.kind) {
    case RunEnd::Kind::stop:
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
