// Whole-program sessions: runs the built program with a scripted standard
// input in a fresh folder and compares standard output, standard error, the
// exit status and the report file's bytes with the files of the case.
//
// A case is a folder holding:
//   stdin           what the user types; or stdin-from: the name of a primary
//                   case whose stdin to use and whose report to expect unless
//                   the case has a report of its own
//   stdout, stderr  the expected streams, byte for byte
//   merged          optional: standard error goes into standard output (2>&1),
//                   so stdout holds both streams in the order they were written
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
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using kalven::program_test::read_file;
using kalven::program_test::write_file;

constexpr const char* kReportName = "report.txt";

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

class Session : public ::testing::TestWithParam<std::string> {
 protected:
  kalven::program_test::TempFolder folder_;
};

TEST_P(Session, MatchesItsExpectedStreamsStatusAndReport) {
  const fs::path dir = fs::path(KALVEN_SESSIONS_DIR) / GetParam();
  kalven::program_test::ProgramRun run{.binary = KALVEN_BINARY, .folder = folder_.path(), .input = dir / "stdin"};
  // A case of another profile may take its input from a primary case; its
  // report file must then come out the same, byte for byte, unless the case
  // has a report of its own.
  fs::path expected_report = dir / "report";
  if (fs::exists(dir / "stdin-from")) {
    const fs::path primary = fs::path(KALVEN_PRIMARY_SESSIONS_DIR) / lines_of(read_file(dir / "stdin-from")).at(0);
    run.input = primary / "stdin";
    if (!fs::exists(expected_report)) expected_report = primary / "report";
  }
  const fs::path report = folder_.path() / kReportName;
  const bool had_report = fs::exists(dir / "report.before");
  if (had_report) fs::copy_file(dir / "report.before", report);
  if (fs::exists(dir / "report.immutable")) {
    if (std::system(("chattr +i '" + report.string() + "' 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "files cannot be made immutable here";
  }
  if (fs::exists(dir / "stdout-to")) run.stdout_to = lines_of(read_file(dir / "stdout-to")).at(0);
  run.merged = fs::exists(dir / "merged");
  if (fs::exists(dir / "args")) run.arguments = lines_of(read_file(dir / "args"));

  const kalven::program_test::Outcome outcome = kalven::program_test::run_program(run);
  const bool report_exists = fs::exists(report);
  const std::string report_bytes = report_exists ? read_file(report) : "";

  if (std::getenv("KALVEN_UPDATE_SESSIONS") != nullptr) {
    write_file(dir / "stdout", outcome.out);
    write_file(dir / "stderr", outcome.err);
    write_file(dir / "status", std::to_string(outcome.status) + "\n");
    if (report_exists && (!had_report || report_bytes != read_file(dir / "report.before")) &&
        (!fs::exists(expected_report) || report_bytes != read_file(expected_report)))
      write_file(dir / "report", report_bytes);
  }

  EXPECT_EQ(outcome.status, std::stoi(read_file(dir / "status")));
  EXPECT_EQ(outcome.out, read_file(dir / "stdout"));
  EXPECT_EQ(outcome.err, read_file(dir / "stderr"));
  if (fs::exists(expected_report)) {
    EXPECT_TRUE(report_exists);
    EXPECT_EQ(report_bytes, read_file(expected_report));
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
