// The floor of a kalven session: a program that does only what the session's
// I/O contract asks of any program. It reads its standard input to the end,
// writes the expected standard output in one write and the expected report
// to report.txt with one write per line, and computes nothing.
//
//   kalven_session_floor <expected stdout> <expected report>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace {

constexpr size_t kReadChunk = 65536;  // bytes asked of one read
constexpr std::string_view kReportLineEnd = "\r\n";
constexpr mode_t kNewFileMode = 0666;  // before the umask

// Reads a descriptor to its end; false on a failed read.
bool read_to_end(int fd, std::string& bytes) {
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got == 0) return true;
    if (got < 0) return false;
    bytes.append(chunk, static_cast<size_t>(got));
  }
}

bool read_file(const char* path, std::string& bytes) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool read = read_to_end(fd, bytes);
  ::close(fd);
  return read;
}

bool write_whole(int fd, std::string_view bytes) {
  return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::string input;
  std::string expected_stdout;
  std::string expected_report;
  if (argc != 3 || !read_to_end(STDIN_FILENO, input) || !read_file(argv[1], expected_stdout) ||
      !read_file(argv[2], expected_report))
    return 2;
  const int report = ::open("report.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
  if (report < 0) return 2;
  const std::string_view lines(expected_report);
  for (size_t start = 0; start < lines.size();) {
    const size_t line_end = lines.find(kReportLineEnd, start);
    const size_t end = line_end == std::string_view::npos ? lines.size() : line_end + kReportLineEnd.size();
    if (!write_whole(report, lines.substr(start, end - start))) return 2;
    start = end;
  }
  ::close(report);
  return write_whole(STDOUT_FILENO, expected_stdout) ? 0 : 2;
}
