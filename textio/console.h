// The console: standard output as a record destination and standard input
// as a source of answer lines.
#pragma once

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
  void send_record(std::string_view record, bool left_open) override;
  // Before a read waits: a completed line still waiting for its end gets it.
  void prepare_for_read();
  // A read has taken its line: the user's Enter has ended the open line.
  void line_taken();
  // Ends a line still waiting for its end. Safe inside a signal handler.
  void close();
};

// Standard input, one line at a time: the line feed and a carriage return
// before it are not part of the line; the end of the stream or a line
// holding only Ctrl-Z is the end of input. A failure to read counts as the
// end of input.
class ConsoleInput final : public LineSource {
 public:
  bool next_line(std::string& line) override;
};

ConsoleOutput& console_output();
ConsoleInput& console_input();

// Starts the console afresh: nothing read, no line waiting for its end.
void begin_console_run();
// Writes one layout to the console.
inline void write_console(Layout layout, std::initializer_list<FieldValue> values = {}) {
  write_layout(console_output(), layout, values);
}

}  // namespace kalven::textio
