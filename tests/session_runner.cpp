// Whole-program sessions: runs the built program with a scripted standard
// input in a fresh folder and compares standard output, standard error, the
// exit status and the report file's bytes with the files of the case.
//
// A case is a folder holding:
//   stdin           what the user types (or stdin-from: the name of a case whose stdin to use)
//   stdout, stderr  the expected streams, byte for byte
//   status          the expected exit status
//   report          optional: the expected bytes of report.txt after the run;
//                   without it, report.txt must hold what report.before holds,
//                   or not exist when there is no report.before
//   report.before   optional: report.txt's bytes before the run
//   report.immutable optional: report.txt is made unwritable (skipped where that is impossible)
//   args            optional: command-line arguments, one a line
//   stdout-to       optional: "closed" or a device path instead of a captured stdout
//
// KALVEN_TEST_WRAPPER (for example "valgrind -q --error-exitcode=99") runs the
// program under a tool; KALVEN_UPDATE_SESSIONS=1 writes the actual streams
// and report back into the case folder (review the diff before committing).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kReportName = "report.txt";

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(KALVEN_SESSIONS_DIR))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

// Runs the program in `work` with the given streams and arguments.
Outcome run_program(const fs::path& work, const fs::path& input, const std::string& stdout_to,
                    const std::vector<std::string>& arguments) {
  std::vector<std::string> command;
  if (const char* wrapper = std::getenv("KALVEN_TEST_WRAPPER")) {
    std::istringstream words(wrapper);
    for (std::string word; words >> word;) command.push_back(word);
  }
  command.push_back(KALVEN_BINARY);
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  const fs::path out_file = work / ".stdout";
  const fs::path err_file = work / ".stderr";
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(work.c_str()) != 0) _exit(120);
    const int in = open(input.c_str(), O_RDONLY);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(err, 2);
    if (stdout_to == "closed") {
      close(1);
    } else {
      const int out = open(stdout_to.empty() ? out_file.c_str() : stdout_to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      close(out);
    }
    close(in);
    close(err);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  Outcome outcome;
  outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  outcome.out = read_file(out_file);
  outcome.err = read_file(err_file);
  return outcome;
}

class Session : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kalven-session-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    work_ = pattern;
  }
  void TearDown() override {
    std::system(("chattr -i '" + (work_ / kReportName).string() + "' 2>/dev/null").c_str());
    fs::remove_all(work_);
  }
  fs::path work_;
};

TEST_P(Session, MatchesItsExpectedStreamsStatusAndReport) {
  const fs::path dir = fs::path(KALVEN_SESSIONS_DIR) / GetParam();
  fs::path input = dir / "stdin";
  if (fs::exists(dir / "stdin-from"))
    input = fs::path(KALVEN_PRIMARY_SESSIONS_DIR) / lines_of(read_file(dir / "stdin-from")).at(0) / "stdin";
  const fs::path report = work_ / kReportName;
  const bool had_report = fs::exists(dir / "report.before");
  if (had_report) fs::copy_file(dir / "report.before", report);
  if (fs::exists(dir / "report.immutable")) {
    if (std::system(("chattr +i '" + report.string() + "' 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "files cannot be made immutable here";
  }
  const std::string stdout_to = fs::exists(dir / "stdout-to") ? lines_of(read_file(dir / "stdout-to")).at(0) : "";
  const std::vector<std::string> arguments =
      fs::exists(dir / "args") ? lines_of(read_file(dir / "args")) : std::vector<std::string>{};

  const Outcome outcome = run_program(work_, input, stdout_to, arguments);
  const bool report_exists = fs::exists(report);
  const std::string report_bytes = report_exists ? read_file(report) : "";

  if (std::getenv("KALVEN_UPDATE_SESSIONS") != nullptr) {
    write_file(dir / "stdout", outcome.out);
    write_file(dir / "stderr", outcome.err);
    write_file(dir / "status", std::to_string(outcome.status) + "\n");
    if (report_exists && (!had_report || report_bytes != read_file(dir / "report.before")))
      write_file(dir / "report", report_bytes);
  }

  EXPECT_EQ(outcome.status, std::stoi(read_file(dir / "status")));
  EXPECT_EQ(outcome.out, read_file(dir / "stdout"));
  EXPECT_EQ(outcome.err, read_file(dir / "stderr"));
  if (fs::exists(dir / "report")) {
    EXPECT_TRUE(report_exists);
    EXPECT_EQ(report_bytes, read_file(dir / "report"));
  } else if (had_report) {
    EXPECT_EQ(report_bytes, read_file(dir / "report.before")) << "the report must be left as it was";
  } else {
    EXPECT_FALSE(report_exists);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Session, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
