#include "textio/console.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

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
  if constexpr (kProfile == Profile::primary) {
    if (line_end_pending_) take("\n");
    if (!record.empty()) take(record.substr(1));  // the carriage-control column is not shown
    line_end_pending_ = left_open ? 0 : 1;
  } else {
    take(record);
    if (!left_open) take("\n");
  }
}

void ConsoleOutput::take(std::string_view bytes) {
  while (!bytes.empty()) {
    if (static_cast<size_t>(unsent_size_) == kUnsentCapacity) send_unsent();
    const size_t size = static_cast<size_t>(unsent_size_);
    const size_t part = std::min(bytes.size(), kUnsentCapacity - size);
    std::memcpy(unsent_ + size, bytes.data(), part);
    // The bytes are in place before the size counts them: a signal handler
    // that sends the collection never sees a byte that is not there.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    unsent_size_ = static_cast<sig_atomic_t>(size + part);
    bytes_taken_ += part;
    bytes.remove_prefix(part);
  }
}

void ConsoleOutput::prepare_for_read() {
  if (!line_end_pending_) return;
  InterruptGuard guard;
  take("\n");
  line_end_pending_ = 0;
}

void ConsoleOutput::line_taken() { line_end_pending_ = 0; }

void ConsoleOutput::send_unsent() {
  InterruptGuard guard;
  if (!try_send_unsent()) console_output_fatal(FatalError::write_failed);
}

bool ConsoleOutput::try_send_unsent() {
  const size_t size = static_cast<size_t>(unsent_size_);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const size_t sent = write_out(fd_, std::string_view(unsent_, size));
  bytes_shown_ += sent;
  unsent_size_ = 0;
  return sent == size;
}

void ConsoleOutput::close() {
  try_send_unsent();
  if (line_end_pending_) {
    line_end_pending_ = 0;
    write_all(fd_, "\n");  // nothing more can be reported: the run is ending
  }
}

bool ConsoleInput::take_line(std::string& line) {
  line.clear();
  for (;;) {
    const std::string_view unread(bytes_.get() + start_, end_ - start_);
    const size_t end = unread.find('\n');
    if (end != std::string_view::npos) {
      line.append(unread.substr(0, end));
      start_ += end + 1;
      return true;
    }
    line.append(unread);
    start_ = end_;
    if (!refill()) return !line.empty();
  }
}

bool ConsoleInput::refill() {
  if (at_end_) return false;
  output_.send_unsent();  // the prompt is shown before the read may wait for the answer
  if (!bytes_) bytes_ = std::make_unique_for_overwrite<char[]>(kReadChunk);
  start_ = 0;
  end_ = 0;
  for (;;) {
    const ssize_t got = ::read(fd_, bytes_.get(), kReadChunk);
    if (got > 0) {
      end_ = static_cast<size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) {  // a non-blocking input: wait for it
      pollfd ready{fd_, POLLIN, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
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
