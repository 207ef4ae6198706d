// The console: standard output as a record destination and standard input
// as a source of answer lines.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <initializer_list>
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
class ConsoleOutput final : public RecordSink {
 public:
  explicit ConsoleOutput(int fd = STDOUT_FILENO) : fd_(fd) {}
  void send_record(std::string_view record, bool left_open) override;
  // Before a read waits: a completed line still waiting for its end gets it.
  void prepare_for_read();
  // A read has taken its line: the user's Enter has ended the open line.
  void line_taken();
  // Ends a line still waiting for its end. Safe inside a signal handler.
  void close();

 private:
  int fd_;
  // Set when a completed record's text has been sent and its line end has
  // not: read by close(), which may run inside a signal handler.
  volatile sig_atomic_t line_end_pending_ = 0;
};

// Standard input, one line at a time: the line feed and a carriage return
// before it are not part of the line; the end of the stream or a line
// holding only Ctrl-Z is the end of input. A failure to read counts as the
// end of input. Before it waits, the output's waiting line is ended.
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
  std::string bytes_;  // read from the descriptor and not yet taken as lines
  size_t start_ = 0;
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
