// The report file: opened once under the name the user typed, written in
// plain mode (every record whole, then CR LF), cut after the run's first
// record so that it holds exactly this run's lines.
#pragma once

#include <signal.h>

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

class ReportFile final : public Report {
 public:
  // `arguments` are the command-line arguments that a blank report name may
  // take, in order.
  explicit ReportFile(std::span<const char* const> arguments = {});
  ~ReportFile() { close(); }
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Blanks around the typed name are not part of it; a blank name takes the
  // next unused command-line argument, else asks on the console until a name
  // is typed.
  void open(std::string_view typed_name, Console& console) override;

  // Writes one record. The first record of the run cuts the file after it.
  void send_record(std::string_view record, bool left_open) override;

  // Closes the file. Safe inside a signal handler.
  void close();

  const std::string& name() const { return name_; }

 private:
  std::string report_name(std::string_view typed_name, Console& console);

  std::vector<std::string> unused_arguments_;
  size_t next_argument_ = 0;
  std::string name_;
  // The descriptor; read by close(), which may run inside a signal handler.
  volatile sig_atomic_t fd_ = -1;
  bool read_only_ = false;
  bool cut_done_ = false;
};

}  // namespace kalven::textio
