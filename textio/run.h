// A run of the console program: its console, its report file and the
// handling of its interrupts, and how its end is carried out.
#pragma once

#include <unistd.h>

#include <span>
#include <string_view>

#include "textio/console.h"
#include "textio/report_file.h"
#include "textio/run_end.h"

namespace kalven::textio {

// One run lives at a time: beginning one installs the interrupt handlers,
// which end the process with the live run's console and report closed.
class Run {
 public:
  // `report_name_arguments` (the command-line arguments) wait to name the
  // report when the typed name is blank.
  explicit Run(std::span<const char* const> report_name_arguments, int input_fd = STDIN_FILENO,
               int output_fd = STDOUT_FILENO);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Console& console() { return console_; }
  ReportFile& report() { return report_; }

  // Carries out the end of the run: sends the console output collected so
  // far (when it cannot be sent, that failure ends the run instead), writes
  // the end's lines (the stop line on the console, a fatal or math-error
  // message on standard error), closes the console and the report with
  // every line written so far, and returns the exit status.
  int carry_out(const RunEnd& end);

  // Ends the run on an interrupt: the console output collected so far, then
  // `line` on standard error, then the console's waiting line end; the report
  // is closed. Safe inside a signal handler.
  void close_on_interrupt(std::string_view line);

 private:
  // Closes the console (ending a line that waits for its end) and the report
  // file. Safe inside a signal handler.
  void close_destinations();

  ConsoleOutput output_;
  ConsoleInput input_;
  Console console_;
  ReportFile report_;
};

}  // namespace kalven::textio
