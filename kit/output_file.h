// Puts a command's output in place: on standard output, through a file that
// is not a regular file (a device, a FIFO), or in a regular file that appears
// whole or not at all.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kalven::kit {

// A file that cannot be read or written: its message names the user's target
// (never a temporary file) and the cause.
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An output in the making: standard output ("" or "-"), a regular file
// (written to a temporary file beside its real target and renamed over it on
// commit, keeping the target's mode and, where possible, owner; a symbolic
// link is followed and stays a link), or anything else (device, FIFO,
// /dev/stdout: opened and written in place). Nothing is left behind when it
// is destroyed uncommitted or the process is interrupted (SIGINT, SIGTERM,
// SIGHUP), and a file size limit makes a write fail instead of ending the
// process.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);  // throws FileError
  ~OutputFile();                                  // removes an uncommitted temporary file
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes);  // throws FileError
  void commit();                       // throws FileError; the output is complete

  // The temporary file a regular file is written to, or "" when the output
  // is written in place.
  const std::string& temporary_path() const { return temporary_; }

 private:
  std::string target_;     // as the user named it, for messages
  std::string final_;      // the file the temporary file replaces
  std::string temporary_;  // "" when written in place
  int descriptor_ = -1;
  bool owns_descriptor_ = false;
  bool committed_ = false;
};

// Writes `bytes` to `path` as OutputFile does.
void write_output(const std::string& path, std::string_view bytes);

// For writers that need a path (cairo, dxflib): has `write_to(path)` make the
// whole file at a path of this function's choosing, then puts it at `target`
// as OutputFile does. A std::runtime_error from `write_to` becomes a
// FileError naming `target`.
void publish_file(const std::string& target, const std::function<void(const std::string&)>& write_to);

}  // namespace kalven::kit
