#include "textio/report_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "textio/console.h"
#include "textio/free_form_input.h"
#include "textio/run_end.h"
#include "textio/write_all.h"

namespace kalven::textio {
namespace {

constexpr int kFirstPrivateFd = 3;  // above standard input, output and error
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY;
constexpr mode_t kNewFileMode = 0666;  // before the umask

std::string_view trim_blanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A descriptor that does not stand on 0, 1 or 2, so that a closed standard
// stream never writes into the report.
int above_standard_streams(int fd) {
  if (fd >= kFirstPrivateFd) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstPrivateFd);
  ::close(fd);
  return moved;
}

// Opens `path`, or -1 with errno set; `regular_file` tells whether it is a
// regular file.
int open_file(const std::string& path, int flags, bool& regular_file) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | kOpenFlags, kNewFileMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  regular_file = S_ISREG(status.st_mode);
  return above_standard_streams(fd);
}

[[noreturn]] void open_failed(const std::string& name, int system_error) {
  const FatalError error = open_error_for(system_error);
  fatal(error, kReportUnit, name, error == FatalError::open_failure ? std::strerror(system_error) : "");
}

// The question asked until a name is typed.
constexpr LayoutItem kNameMissingQuestion[] = {
    lit(" File name missing or blank - please enter file name"), slash, lit(" UNIT 66? "), dollar};

}  // namespace

FatalError open_error_for(int system_error) {
  switch (system_error) {
    case ENOENT:
    case ENOTDIR:
      return FatalError::file_not_found;
    case EMFILE:
    case ENFILE:
      return FatalError::too_many_files;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return FatalError::access_denied;
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
      return FatalError::bad_file_name;
    case ENXIO:
    case ENODEV:
      return FatalError::no_such_device;
    default:
      return FatalError::open_failure;
  }
}

OpenOutcome open_report_path(const std::string& path) {
  OpenOutcome outcome;
  if (path.find('\0') != std::string::npos) {
    outcome.system_error = EINVAL;  // no file name holds a NUL character
    return outcome;
  }
  if ((outcome.fd = open_file(path, O_RDWR | O_CREAT, outcome.regular_file)) >= 0) {
    outcome.access = OpenOutcome::Access::read_write;
    return outcome;
  }
  outcome.system_error = errno;
  if ((outcome.fd = open_file(path, O_RDONLY, outcome.regular_file)) >= 0) {
    outcome.access = OpenOutcome::Access::read_only;
  } else if ((outcome.fd = open_file(path, O_WRONLY | O_CREAT, outcome.regular_file)) >= 0) {
    outcome.access = OpenOutcome::Access::write_only;
  }
  return outcome;
}

ReportFile::ReportFile(ConsoleOutput& console, std::span<const char* const> arguments)
    : console_(console), unused_arguments_(arguments.begin(), arguments.end()) {}

std::string ReportFile::report_name(std::string_view typed_name, Console& console) {
  std::string name(trim_blanks(typed_name));
  if (!name.empty()) return name;
  if (next_argument_ < unused_arguments_.size()) name = trim_blanks(unused_arguments_[next_argument_++]);
  while (name.empty()) {
    write_console(console, kNameMissingQuestion);
    name = trim_blanks(read_console_text(console, kReportNameWidth));
  }
  return name;
}

void ReportFile::open(std::string_view typed_name, Console& console) {
  name_ = report_name(typed_name, console);
  console_.send_unsent();  // a file that opening creates cannot be taken back
  const OpenOutcome outcome = open_report_path(name_);
  if (outcome.access == OpenOutcome::Access::failed) open_failed(name_, outcome.system_error);
  fd_ = outcome.fd;
  read_only_ = outcome.access == OpenOutcome::Access::read_only;
  regular_file_ = outcome.regular_file;
}

void ReportFile::send_record(std::string_view record, bool /*left_open: report layouts never leave a line open*/) {
  if (read_only_) fatal(FatalError::write_to_read_only, kReportUnit, name_);
  InterruptGuard guard;
  // The run's first line cuts the file, and a file that cannot be cut cannot
  // take a line back: the console's collected output goes before such a
  // line. Any other line may go ahead of it, noted so that it can be taken
  // back.
  if (!cut_done_ || !regular_file_) {
    console_.send_unsent();
  } else if (console_.bytes_taken() > console_.bytes_shown()) {
    if (!lines_ahead_.empty() && lines_ahead_.back().console_bytes_taken <= console_.bytes_shown())
      lines_ahead_.clear();  // all of them are behind output that has been shown
    lines_ahead_.push_back({console_.bytes_taken(), position_});
  }
  line_ = record;
  line_ += "\r\n";
  const size_t written = write_out(fd_, line_);
  if (written < line_.size()) {
    // A line written in part is taken back: the file keeps whole lines.
    if (regular_file_) ::ftruncate(fd_, position_);
    fatal(FatalError::write_failed, kReportUnit, name_);
  }
  position_ += static_cast<off_t>(written);
  if (!cut_done_) {
    if (regular_file_ && ::ftruncate(fd_, position_) != 0) fatal(FatalError::write_failed, kReportUnit, name_);
    cut_done_ = true;
  }
}

void ReportFile::take_back_lines_after(uint64_t console_bytes_shown) {
  for (const LineAhead& line : lines_ahead_) {
    if (line.console_bytes_taken > console_bytes_shown) {
      ::ftruncate(fd_, line.line_start);  // the run is ending with the console's failure: nothing more to report
      return;
    }
  }
}

void ReportFile::close() {
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0) ::close(fd);
}

}  // namespace kalven::textio
