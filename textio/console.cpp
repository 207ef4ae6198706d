#include "textio/console.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "textio/profile.h"
#include "textio/run_end.h"
#include "textio/write_all.h"

namespace kalven::textio {
namespace {

constexpr int kOutputFd = STDOUT_FILENO;
constexpr int kInputFd = STDIN_FILENO;
constexpr char kEndOfInputMark = '\x1a';  // a line holding only Ctrl-Z ends the input

// Set when a completed record's text has been sent and its line end has not:
// read by close(), which may run inside a signal handler.
volatile sig_atomic_t line_end_pending = 0;


void send_or_fail(std::string_view bytes) {
  if (!write_all(kOutputFd, bytes)) console_output_fatal(FatalError::write_failed);
}

}  // namespace

void ConsoleOutput::send_record(std::string_view record, bool left_open) {
  InterruptGuard guard;
  std::string bytes;
  if constexpr (kProfile == Profile::primary) {
    if (line_end_pending) bytes += '\n';
    if (!record.empty()) bytes += record.substr(1);  // the carriage-control column is not shown
    send_or_fail(bytes);
    line_end_pending = left_open ? 0 : 1;
  } else {
    bytes = record;
    if (!left_open) bytes += '\n';
    send_or_fail(bytes);
  }
}

void ConsoleOutput::prepare_for_read() {
  if (!line_end_pending) return;
  InterruptGuard guard;
  send_or_fail("\n");
  line_end_pending = 0;
}

void ConsoleOutput::line_taken() { line_end_pending = 0; }

void ConsoleOutput::close() {
  if (line_end_pending) {
    line_end_pending = 0;
    write_all(kOutputFd, "\n");  // nothing more can be reported: the run is ending
  }
}

namespace {

// Bytes read from standard input and not yet taken as lines.
class InputBuffer {
 public:
  // Appends the next line (without its line feed) to `line`; false at the
  // end of the stream when nothing of a line was left.
  bool take_line(std::string& line) {
    line.clear();
    for (;;) {
      for (; start_ < end_; ++start_) {
        if (bytes_[start_] == '\n') {
          ++start_;
          return true;
        }
        line += bytes_[start_];
      }
      if (!refill()) return !line.empty();
    }
  }

 private:
  bool refill() {
    if (at_end_) return false;
    start_ = end_ = 0;
    for (;;) {
      const ssize_t got = ::read(kInputFd, bytes_, sizeof bytes_);
      if (got > 0) {
        end_ = static_cast<size_t>(got);
        return true;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno == EAGAIN) {  // a non-blocking input: wait for it
        pollfd ready{kInputFd, POLLIN, 0};
        ::poll(&ready, 1, -1);
        continue;
      }
      at_end_ = true;
      return false;
    }
  }

  char bytes_[65536];
  size_t start_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
};

InputBuffer input_buffer;

}  // namespace

void begin_console_run() {
  input_buffer = InputBuffer{};
  line_end_pending = 0;
}

bool ConsoleInput::next_line(std::string& line) {
  console_output().prepare_for_read();
  if (!input_buffer.take_line(line)) return false;
  console_output().line_taken();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return !(line.size() == 1 && line[0] == kEndOfInputMark);
}

ConsoleOutput& console_output() {
  static ConsoleOutput output;
  return output;
}

ConsoleInput& console_input() {
  static ConsoleInput input;
  return input;
}

}  // namespace kalven::textio
