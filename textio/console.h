// The console: standard output as a record destination and standard input
// as a source of answer lines.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "textio/fixed_field.h"
#include "textio/line_source.h"

namespace kalven::textio {

// Standard output. In the primary profile records are shown from their
// second column (the first is a carriage-control blank) and a completed
// line is ended only when the next line is needed or at close; in the
// alternate profile every record is shown whole and ended at once. A record
// left open by `$` gets no line end: the answer is typed after it.
//
// Records are collected in memory and sent in one write when input is
// needed, when the collection is full, before the report takes a line that
// could not be taken back, and at the end of the run (before anything goes
// to standard error). A write that fails ends the run with error 38 where it
// is found; the output it could not send is dropped.
class ConsoleOutput final : public RecordSink {
 public:
  explicit ConsoleOutput(int fd = STDOUT_FILENO) : fd_(fd) {}
  void send_record(std::string_view record, bool left_open) override;
  // Before a read: a completed line still waiting for its end gets it.
  void prepare_for_read();
  // A read has taken its line: the user's Enter has ended the open line.
  void line_taken();
  // Sends the output collected so far (a line end still waiting stays
  // waiting); ends the run with error 38 when it cannot.
  void send_unsent();
  // The same, false when a write fails. Safe inside a signal handler.
  bool try_send_unsent();
  // Bytes taken from records so far, and of them the bytes written out.
  uint64_t bytes_taken() const { return bytes_taken_; }
  uint64_t bytes_shown() const { return bytes_shown_; }
  // Sends the output collected so far and ends a line still waiting for its
  // end; a failure is not reported, as the run is ending. Safe inside a
  // signal handler.
  void close();

 private:
  // Bytes of output collected before they are sent: a few screens.
  static constexpr size_t kUnsentCapacity = 16384;

  // Adds bytes to the collection, sending it whenever it is full.
  void take(std::string_view bytes);

  int fd_;
  // The collected output: the first unsent_size_ bytes of unsent_. A signal
  // handler may send it, so the size grows only after the bytes are in place.
  char unsent_[kUnsentCapacity];
  volatile sig_atomic_t unsent_size_ = 0;
  // Set when a completed record has been collected and its line end has
  // not: read by close(), which may run inside a signal handler.
  volatile sig_atomic_t line_end_pending_ = 0;
  uint64_t bytes_taken_ = 0;
  uint64_t bytes_shown_ = 0;
};

// Standard input, one line at a time: the line feed and a carriage return
// before it are not part of the line; the end of the stream or a line
// holding only Ctrl-Z is the end of input. A failure to read counts as the
// end of input. Before a line is taken, the output's waiting line is ended;
// before a read of the descriptor, which may wait, the collected output is
// sent.
class ConsoleInput final : public LineSource {
 public:
  explicit ConsoleInput(ConsoleOutput& output, int fd = STDIN_FILENO) : output_(output), fd_(fd) {}
  bool next_line(std::string& line) override;

 private:
  // Appends the next line (without its line feed) to `line`; false at the
  // end of the stream when nothing of a line was left.
  bool take_line(std::string& line);
  bool refill();

  ConsoleOutput& output_;
  int fd_;
  // What one read may fill, allocated at the first read and never cleared:
  // bytes_[start_, end_) are read and not yet taken as lines.
  std::unique_ptr<char[]> bytes_;
  size_t start_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
};

// The console as the dialog uses it: records out, answer lines in.
struct Console {
  RecordSink& output;
  LineSource& input;
};

// Writes one layout to the console.
inline void write_console(Console& console, Layout layout, std::initializer_list<FieldValue> values = {}) {
  write_layout(console.output, layout, values);
}

}  // namespace kalven::textio
