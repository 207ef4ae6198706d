// The report file: opened once under the name the user typed, written in
// plain mode (every record whole, then CR LF), cut after the run's first
// record so that it holds exactly this run's lines.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "textio/fixed_field.h"
#include "textio/run_end.h"

namespace kalven::textio {

// How a report file name could be opened, or why it could not.
struct OpenOutcome {
  enum class Access { read_write, read_only, write_only, failed };
  Access access = Access::failed;
  int fd = -1;
  int system_error = 0;  // errno of the read-write attempt when all attempts failed
};

// Opens `path` for reading and writing (created when absent, never shortened
// here), else for reading only, else for writing only. A directory is never
// accepted. The descriptor is kept clear of the standard streams' numbers.
OpenOutcome open_report_path(const std::string& path);

// The fatal error that names why a report could not be opened: a missing
// folder 602, no descriptor left 603, access refused 600, a bad name 43, no
// such device 42, anything else 30.
FatalError open_error_for(int system_error);

class ReportFile final : public RecordSink {
 public:
  // Opens the report under `typed_name` (a 70-character answer): blanks
  // around it are not part of the name; a blank name takes the next unused
  // command-line argument, else asks on the console until a name is typed.
  // Ends the run when the file cannot be opened.
  void open(std::string_view typed_name);

  // Writes one record. The first record of the run cuts the file after it.
  void send_record(std::string_view record, bool left_open) override;

  // Closes the file. Safe inside a signal handler.
  void close();

  const std::string& name() const { return name_; }

 private:
  std::string name_;
  bool read_only_ = false;
  bool cut_done_ = false;
};

// The one report file of the run.
ReportFile& report_file();

// Starts the report afresh: no file open yet; `arguments` are the
// command-line arguments that a blank report name may take, in order.
void begin_report_run(std::span<const char* const> arguments);

}  // namespace kalven::textio
