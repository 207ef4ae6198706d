// Interrupts from the console while the program waits for an answer: the
// run ends with the interrupt's line and status, everything shown before the
// interrupt stays shown with the line after it, and the report keeps every
// line written so far.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>

#include "program_run.h"

namespace kalven::program_test {
namespace {

namespace fs = std::filesystem;

// The program running in a fresh folder, with its input and output on pipes;
// its standard error goes to the file .stderr, or into the output pipe when
// `merged` (2>&1).
class RunningProgram {
 public:
  RunningProgram(const fs::path& work, bool merged) {
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(work.c_str()) != 0) _exit(120);
      const int err = merged ? output[1] : open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(input[0], 0);
      dup2(output[1], 1);
      dup2(err, 2);
      close(input[1]);
      close(output[0]);
      execl(KALVEN_BINARY, KALVEN_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(input[0]);
    close(output[1]);
    to_program_ = input[1];
    from_program_ = output[0];
  }

  ~RunningProgram() {
    close(to_program_);
    close(from_program_);
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void type(const std::string& line) { ASSERT_EQ(write(to_program_, line.data(), line.size()), static_cast<ssize_t>(line.size())); }

  // Reads the program's output until `seen(shown)` holds; false when the
  // output ends first or after 20 s.
  template <typename Seen>
  bool read_until(Seen seen) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (seen(shown_)) return true;
      pollfd ready{from_program_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char bytes[4096];
      const ssize_t got = read(from_program_, bytes, sizeof bytes);
      if (got <= 0) return false;
      shown_.append(bytes, static_cast<size_t>(got));
    }
    return false;
  }

  // Reads the program's output until it ends with the `occurrence`-th showing
  // of `prompt`, that is until the program waits for the answer to it.
  bool wait_for_prompt(const std::string& prompt, int occurrence) {
    return read_until([&](const std::string& shown) {
      return shown.size() >= prompt.size() && shown.compare(shown.size() - prompt.size(), prompt.size(), prompt) == 0 &&
             occurrences(prompt) == occurrence;
    });
  }

  // Sends a signal and returns the exit status; -1 when the program has not
  // ended 20 s later. The output is read meanwhile, so that the program is
  // never held up by a full pipe.
  int interrupt(int signal_number) {
    kill(pid_, signal_number);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      pollfd ready{from_program_, POLLIN, 0};
      if (poll(&ready, 1, 10) <= 0) continue;
      char bytes[4096];
      const ssize_t got = read(from_program_, bytes, sizeof bytes);
      if (got > 0) shown_.append(bytes, static_cast<size_t>(got));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Everything shown so far, and after the program's end everything it wrote.
  const std::string& shown() const { return shown_; }
  std::string shown_to_the_end() {
    char bytes[4096];
    for (ssize_t got; (got = read(from_program_, bytes, sizeof bytes)) > 0;) shown_.append(bytes, static_cast<size_t>(got));
    return shown_;
  }

 private:
  int occurrences(const std::string& text) const {
    int count = 0;
    for (size_t at = shown_.find(text); at != std::string::npos; at = shown_.find(text, at + 1)) ++count;
    return count;
  }

  pid_t pid_ = -1;
  int to_program_ = -1;
  int from_program_ = -1;
  std::string shown_;
};

struct InterruptCase {
  const char* name;
  int signal_number;
  const char* answers;     // typed before the interrupt
  const char* waiting_at;  // the prompt the program waits at when interrupted
  int showing;             // ... when it is shown for this time
  const char* event;
  int status;
  const char* session;  // the session whose output and report this run shows up to the interrupt, if any
};

const InterruptCase kCases[] = {
    {"control-C at the units question", SIGINT, "report.txt\n", "Enter units: 1 cm, 2 inches ", 1, "control-C", 0,
     "unit-choice-zero-stops"},
    {"control-BREAK between two sweeps", SIGQUIT,
     "report.txt\n2\n0.9 0.4\n12 20\n0.26 0.4\n1\ny\n12 12 1\n", "\nFrequency Response? ", 1, "control-BREAK", 1,
     "existing-report-cut-after-run"},
    {"window-CLOSE in the middle of a sweep answer", SIGHUP,
     "report.txt\n2\n0.9 0.4\n12 20\n0.26 0.4\n1\ny\n10 14 1\ny\n10 ", "Enter Freq(GHz) Start, Stop, Step ", 2,
     "window-CLOSE", 2, ""},
};

// Each case with standard error apart and merged into the output (2>&1).
class Interrupt : public ::testing::TestWithParam<std::tuple<InterruptCase, bool>> {
 protected:
  TempFolder folder_;
};

TEST_P(Interrupt, EndsTheRunAfterEverythingShownAndKeepsEveryReportLineWritten) {
  const auto& [c, merged] = GetParam();
  const std::string line = std::string("kalven: error (200): program aborting due to ") + c.event + " event\n";
  std::string report_before_interrupt;
  std::string shown_before_interrupt;
  std::string written;
  int status = -1;
  {
    RunningProgram program(folder_.path(), merged);
    program.type(c.answers);
    ASSERT_TRUE(program.wait_for_prompt(c.waiting_at, c.showing));
    report_before_interrupt = read_file(folder_.path() / "report.txt");
    shown_before_interrupt = program.shown();
    status = program.interrupt(c.signal_number);
    ASSERT_NE(status, -1) << "the interrupt did not end the program";
    written = program.shown_to_the_end();
  }
  EXPECT_EQ(status, c.status);
  // The interrupt line comes after everything shown before the interrupt, and nothing else follows.
  EXPECT_EQ(written, merged ? shown_before_interrupt + line : shown_before_interrupt);
  if (!merged) {
    EXPECT_EQ(read_file(folder_.path() / ".stderr"), line);
  }
  ASSERT_TRUE(fs::exists(folder_.path() / "report.txt"));
  const std::string report = read_file(folder_.path() / "report.txt");
  EXPECT_EQ(report, report_before_interrupt);
  if (*c.session != '\0') {
    const fs::path session = fs::path(KALVEN_SESSIONS_DIR) / c.session;
    EXPECT_EQ(shown_before_interrupt, read_file(session / "stdout").substr(0, shown_before_interrupt.size()));
    EXPECT_EQ(report, read_file(session / "report"));
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupt, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<InterruptCase, bool>>& info) {
                           std::string name;
                           for (const char* p = std::get<0>(info.param).name; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name + (std::get<1>(info.param) ? "_merged" : "");
                         });

// Lines of `text` ended by `line_end` whose first non-blank character is a
// digit: the rows of the response tables.
int table_rows(const std::string& text, const std::string& line_end) {
  int rows = 0;
  for (size_t start = 0, end; (end = text.find(line_end, start)) != std::string::npos; start = end + line_end.size()) {
    const size_t first = text.find_first_not_of(' ', start);
    if (first < end && std::isdigit(static_cast<unsigned char>(text[first]))) ++rows;
  }
  return rows;
}

// Control-C in the middle of a long sweep, while console rows are still
// collected in memory: they are all shown before the interrupt line. The
// console shows every row the report has, save at most the last (a row goes
// to the report before the console), and the report ends with a whole line.
TEST(InterruptDuringSweep, ShowsEveryRowTheReportHasBeforeTheInterruptLine) {
  const std::string line = "kalven: error (200): program aborting due to control-C event\n";
  TempFolder folder;
  std::string written;
  int status = -1;
  {
    RunningProgram program(folder.path(), true);
    program.type("report.txt\n2\n0.9 0.4\n12 20\n0.26 0.4\n1\ny\n10 20 0.0001\n");  // about 100 000 rows
    ASSERT_TRUE(program.read_until([](const std::string& shown) { return shown.find(" 10.0100 ") != std::string::npos; }));
    status = program.interrupt(SIGINT);
    ASSERT_NE(status, -1) << "the interrupt did not end the program";
    written = program.shown_to_the_end();
  }
  EXPECT_EQ(status, 0);
  // The interrupt line comes last, but for the line end of the row shown last.
  if (written.ends_with(line + "\n")) written.pop_back();
  EXPECT_TRUE(written.ends_with(line)) << written.substr(written.size() - std::min(written.size(), size_t{200}));
  const std::string report = read_file(folder.path() / "report.txt");
  ASSERT_GT(report.size(), 2u);
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
  const int report_rows = table_rows(report, "\r\n");
  const int console_rows = table_rows(written, "\n");
  EXPECT_GE(console_rows, report_rows - 1);
  EXPECT_LE(console_rows, report_rows);
}

}  // namespace
}  // namespace kalven::program_test
