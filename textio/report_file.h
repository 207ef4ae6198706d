// The report file: opened once under the name the user typed, written in
// plain mode (every record whole, then CR LF), cut after the run's first
// record so that it holds exactly this run's lines.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/console.h"
#include "textio/fixed_field.h"
#include "textio/run_end.h"

namespace kalven::textio {

// How a report file name could be opened, or why it could not.
struct OpenOutcome {
  enum class Access { read_write, read_only, write_only, failed };
  Access access = Access::failed;
  int fd = -1;
  bool regular_file = false;  // a file that can be cut, unlike a device or a FIFO
  int system_error = 0;       // errno of the read-write attempt when all attempts failed
};

// Opens `path` for reading and writing (created when absent, never shortened
// here), else for reading only, else for writing only. A directory is never
// accepted. The descriptor is kept clear of the standard streams' numbers.
OpenOutcome open_report_path(const std::string& path);

// The fatal error that names why a report could not be opened: a missing
// folder 602, no descriptor left 603, access refused 600, a bad name 43, no
// such device 42, anything else 30.
FatalError open_error_for(int system_error);

// Width of the typed report name, characters.
inline constexpr int32_t kReportNameWidth = 70;

// Where the dialog's report goes: opened once by the name the user typed,
// then a destination of records.
class Report : public RecordSink {
 public:
  // Opens the report under `typed_name` (a kReportNameWidth-character
  // answer); may ask on `console` for a name. Ends the run when the report
  // cannot be opened.
  virtual void open(std::string_view typed_name, Console& console) = 0;

 protected:
  ~Report() = default;
};

// The report of a run. Its lines are written at once, one write each, while
// the console's output may still be collected: a line that goes ahead of
// console output not yet shown is taken back if that output cannot be shown,
// so that the report holds what it would hold had every console record been
// written at once. Where a line cannot be taken back (the run's first line,
// which cuts the file, and every line of a file that cannot be cut), the
// console's collected output is sent first, as it is before the file opens.
class ReportFile final : public Report {
 public:
  // `console` is the output whose records come before this report's lines;
  // `arguments` are the command-line arguments that a blank report name may
  // take, in order.
  explicit ReportFile(ConsoleOutput& console, std::span<const char* const> arguments = {});
  ~ReportFile() { close(); }
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Blanks around the typed name are not part of it; a blank name takes the
  // next unused command-line argument, else asks on the console until a name
  // is typed.
  void open(std::string_view typed_name, Console& console) override;

  // Writes one record. The first record of the run cuts the file after it.
  void send_record(std::string_view record, bool left_open) override;

  // The console could show only its first `console_bytes_shown` bytes: takes
  // back the lines written after the console record that failed.
  void take_back_lines_after(uint64_t console_bytes_shown);

  // Closes the file. Safe inside a signal handler.
  void close();

  const std::string& name() const { return name_; }

 private:
  std::string report_name(std::string_view typed_name, Console& console);

  // Where a line written ahead of the console's unsent output starts, and how
  // many console bytes had been taken when it was written.
  struct LineAhead {
    uint64_t console_bytes_taken;
    off_t line_start;
  };

  ConsoleOutput& console_;
  std::vector<std::string> unused_arguments_;
  size_t next_argument_ = 0;
  std::string name_;
  // The descriptor; read by close(), which may run inside a signal handler.
  volatile sig_atomic_t fd_ = -1;
  bool read_only_ = false;
  bool regular_file_ = false;
  bool cut_done_ = false;
  off_t position_ = 0;  // where the next line goes: the file is written from its start, in order
  std::string line_;    // the line being written, record and CR LF
  std::vector<LineAhead> lines_ahead_;
};

}  // namespace kalven::textio
