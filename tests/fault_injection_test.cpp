// Faults from outside: the input ending at any question, a report file that
// cannot take another byte, a socket as the report. Each run ends with its defined message and status, and the
// report keeps every whole line written before the fault.
#include <sys/socket.h>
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
