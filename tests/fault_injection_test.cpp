// Faults from outside: the input ending at any question, a report file that
// cannot take another byte, a console that cannot, a socket as the report.
// Each run ends with its defined message and status, and the report keeps
// every whole line written before the fault.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"

namespace kalven::program_test {
namespace {

namespace fs = std::filesystem;

const fs::path kSessions = KALVEN_SESSIONS_DIR;
constexpr const char* kEndOfInput = "kalven: severe (24): end-of-file during read, unit 5, file CONIN$\n";

std::vector<std::string> lines_with_ends(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

Outcome run_with_input(const TempFolder& folder, const std::string& typed, ProgramRun run = {}) {
  write_file(folder.path() / ".stdin", typed);
  run.binary = KALVEN_BINARY;
  run.folder = folder.path();
  run.input = folder.path() / ".stdin";
  return run_program(run);
}

// Every question of a run with two designs and three sweeps, answered up to
// a point and then left without input: the console and the report show what
// the whole run shows up to that point, and the run ends with error 24.
TEST(EndOfInput, AtEveryQuestionEndsTheRunAndKeepsWhatWasWritten) {
  const fs::path session = kSessions / "two-sweeps-two-designs";
  const std::string typed = read_file(session / "stdin");
  const std::string whole_stdout = read_file(session / "stdout");
  const std::string whole_report = read_file(session / "report");
  const std::vector<std::string> lines = lines_with_ends(typed);
  std::string answered;
  for (size_t answers = 0; answers + 1 < lines.size(); answers += 1) {
    SCOPED_TRACE(testing::Message() << answers << " lines answered");
    TempFolder folder;
    const Outcome outcome = run_with_input(folder, answered);
    EXPECT_EQ(outcome.status, 24);
    EXPECT_EQ(outcome.err, kEndOfInput);
    EXPECT_TRUE(starts_with(whole_stdout, outcome.out)) << outcome.out;
    if (answers > 0) {
      const std::string report = read_file(folder.path() / "report.txt");
      EXPECT_TRUE(starts_with(whole_report, report)) << report;
    }
    answered += lines[answers];
  }
}

TEST(ReportWrite, AFileThatCannotGrowKeepsWholeLinesAndEndsWithError38) {
  const fs::path session = kSessions / "sweep-101-points";
  const std::string whole_report = read_file(session / "report");
  TempFolder folder;
  ProgramRun limited;
  limited.file_size_limit = 1000;
  limited.stdout_to = "/dev/null";  // the console is not limited
  const Outcome outcome = run_with_input(folder, read_file(session / "stdin"), limited);
  EXPECT_EQ(outcome.status, 38);
  EXPECT_EQ(outcome.err, "kalven: severe (38): error during write, unit 66, file report.txt\n");
  const std::string report = read_file(folder.path() / "report.txt");
  EXPECT_GT(report.size(), 900u);
  EXPECT_LE(report.size(), 1000u);
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n") << "no line is left in part";
  EXPECT_TRUE(starts_with(whole_report, report));
}

// The console's file can take `room` more bytes; the report is a file or a
// FIFO that the test reads. The run ends with error 38 on unit 6 where the
// console filled up: it shows the first `room` bytes of the whole run's
// output, and the report holds just what the run had written before the
// console line that could not be shown (the report's table row comes before
// the console's).
struct ConsoleFullCase {
  const char* session;
  const char* fills_in;        // text of the console line in which the room runs out
  const char* report_through;  // text of the last report line kept; nullptr: the report as before the run
  bool report_is_fifo;
};

const ConsoleFullCase kConsoleFullCases[] = {
    {"blank-name-asked-again", "UNIT 66?", nullptr, false},           // no report file is created
    {"existing-report-cut-after-run", "Actual Gain", nullptr, false},  // the old report is not cut
    {"sweep-101-points", "10.5000", "10.5000", false},
    {"sweep-101-points", "10.5000", "10.5000", true},
};

TEST(ConsoleWrite, AConsoleThatFillsUpEndsTheRunWithError38WhereItFilled) {
  constexpr long kFileSizeLimit = 1 << 20;
  for (const ConsoleFullCase& c : kConsoleFullCases) {
    SCOPED_TRACE(std::string(c.session) + (c.report_is_fifo ? ", report on a FIFO" : ""));
    const fs::path session = kSessions / c.session;
    const std::string whole_stdout = read_file(session / "stdout");
    const long room = static_cast<long>(whole_stdout.find(c.fills_in)) + 2;
    TempFolder folder;
    const fs::path report = folder.path() / "report.txt";
    if (fs::exists(session / "report.before")) fs::copy_file(session / "report.before", report);
    int fifo = -1;
    if (c.report_is_fifo) {
      ASSERT_EQ(mkfifo(report.c_str(), 0644), 0);
      fifo = open(report.c_str(), O_RDONLY | O_NONBLOCK);
    }
    ProgramRun limited;
    limited.file_size_limit = kFileSizeLimit;
    limited.stdout_offset = kFileSizeLimit - room;
    const Outcome outcome = run_with_input(folder, read_file(session / "stdin"), limited);
    EXPECT_EQ(outcome.status, 38);
    EXPECT_EQ(outcome.err, "kalven: severe (38): error during write, unit 6, file CONOUT$\n");
    EXPECT_EQ(outcome.out.substr(static_cast<size_t>(limited.stdout_offset)), whole_stdout.substr(0, room));

    std::string kept;
    if (c.report_is_fifo) {
      char bytes[4096];
      for (ssize_t got; (got = read(fifo, bytes, sizeof bytes)) > 0;) kept.append(bytes, static_cast<size_t>(got));
      close(fifo);
    } else if (fs::exists(report)) {
      kept = read_file(report);
    }
    if (c.report_through == nullptr) {
      EXPECT_EQ(fs::exists(report), fs::exists(session / "report.before"));
      EXPECT_EQ(kept, read_file(session / "report.before"));
    } else {
      const std::string whole_report = read_file(session / "report");
      const size_t line_end = whole_report.find("\r\n", whole_report.find(c.report_through)) + 2;
      EXPECT_EQ(kept, whole_report.substr(0, line_end));
    }
  }
}

TEST(ReportOpen, ASocketIsNoDeviceAndEndsWithError42) {
  TempFolder folder;
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (folder.path() / "report.sock").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const Outcome outcome = run_with_input(folder, "report.sock\n0\n");
  close(listening);
  EXPECT_EQ(outcome.status, 42);
  EXPECT_EQ(outcome.err, "kalven: severe (42): no such device, unit 66, file report.sock\n");
}

}  // namespace
}  // namespace kalven::program_test
