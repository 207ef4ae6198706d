#include "textio/console.h"

#include <poll.h>

#include <cerrno>

#include "textio/profile.h"
#include "textio/run_end.h"
#include "textio/write_all.h"

namespace kalven::textio {
namespace {

constexpr char kEndOfInputMark = '\x1a';  // a line holding only Ctrl-Z ends the input
constexpr size_t kReadChunk = 65536;      // bytes asked of one read

}  // namespace

void ConsoleOutput::send_record(std::string_view record, bool left_open) {
  InterruptGuard guard;
  std::string bytes;
  if constexpr (kProfile == Profile::primary) {
    if (line_end_pending_) bytes += '\n';
    if (!record.empty()) bytes += record.substr(1);  // the carriage-control column is not shown
    if (!write_all(fd_, bytes)) console_output_fatal(FatalError::write_failed);
    line_end_pending_ = left_open ? 0 : 1;
  } else {
    bytes = record;
    if (!left_open) bytes += '\n';
    if (!write_all(fd_, bytes)) console_output_fatal(FatalError::write_failed);
  }
}

void ConsoleOutput::prepare_for_read() {
  if (!line_end_pending_) return;
  InterruptGuard guard;
  if (!write_all(fd_, "\n")) console_output_fatal(FatalError::write_failed);
  line_end_pending_ = 0;
}

void ConsoleOutput::line_taken() { line_end_pending_ = 0; }

void ConsoleOutput::close() {
  if (line_end_pending_) {
    line_end_pending_ = 0;
    write_all(fd_, "\n");  // nothing more can be reported: the run is ending
  }
}

bool ConsoleInput::take_line(std::string& line) {
  line.clear();
  for (;;) {
    const size_t end = bytes_.find('\n', start_);
    if (end != std::string::npos) {
      line.append(bytes_, start_, end - start_);
      start_ = end + 1;
      return true;
    }
    line.append(bytes_, start_);
    start_ = bytes_.size();
    if (!refill()) return !line.empty();
  }
}

bool ConsoleInput::refill() {
  if (at_end_) return false;
  bytes_.resize(kReadChunk);
  start_ = 0;
  for (;;) {
    const ssize_t got = ::read(fd_, bytes_.data(), bytes_.size());
    if (got > 0) {
      bytes_.resize(static_cast<size_t>(got));
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) {  // a non-blocking input: wait for it
      pollfd ready{fd_, POLLIN, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
    bytes_.clear();
    at_end_ = true;
    return false;
  }
}

bool ConsoleInput::next_line(std::string& line) {
  output_.prepare_for_read();
  if (!take_line(line)) return false;
  output_.line_taken();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return !(line.size() == 1 && line[0] == kEndOfInputMark);
}

}  // namespace kalven::textio
