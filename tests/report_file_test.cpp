// Opening the report file: access fall-backs and the causes of failure.
#include "textio/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

namespace kalven::textio {
namespace {

class ReportPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kalven-report-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string dir_;
};

TEST_F(ReportPathTest, CreatesAMissingFileForReadingAndWriting) {
  const OpenOutcome outcome = open_report_path(path("new.txt"));
  ASSERT_EQ(outcome.access, OpenOutcome::Access::read_write);
  EXPECT_GE(outcome.fd, 3);
  ::close(outcome.fd);
  EXPECT_EQ(contents(path("new.txt")), "");
}

TEST_F(ReportPathTest, KeepsAnExistingFileWhole) {
  std::ofstream(path("old.txt")) << "line 1\r\nline 2\r\n";
  const OpenOutcome outcome = open_report_path(path("old.txt"));
  ASSERT_EQ(outcome.access, OpenOutcome::Access::read_write);
  ::close(outcome.fd);
  EXPECT_EQ(contents(path("old.txt")), "line 1\r\nline 2\r\n");
}

TEST_F(ReportPathTest, NamesTheCauseWhenNoAttemptSucceeds) {
  ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
  std::ofstream(path("plain")) << "x";
  const std::pair<std::string, int> cases[] = {
      {path("missing/report.txt"), ENOENT},
      {path("folder"), EISDIR},
      {path("plain/report.txt"), ENOTDIR},
      {path(std::string(300, 'n')), ENAMETOOLONG},
      {path(std::string("a\0b", 3)), EINVAL},
  };
  for (const auto& [name, error] : cases) {
    SCOPED_TRACE(name);
    const OpenOutcome outcome = open_report_path(name);
    EXPECT_EQ(outcome.access, OpenOutcome::Access::failed);
    EXPECT_EQ(outcome.system_error, error);
  }
}

TEST(OpenError, NamesTheCauseOfAFailedOpen) {
  const std::pair<int, FatalError> cases[] = {
      {ENOENT, FatalError::file_not_found}, {ENOTDIR, FatalError::file_not_found},
      {EMFILE, FatalError::too_many_files}, {ENFILE, FatalError::too_many_files},
      {EACCES, FatalError::access_denied},  {EPERM, FatalError::access_denied},
      {EISDIR, FatalError::access_denied},  {EROFS, FatalError::access_denied},
      {ENAMETOOLONG, FatalError::bad_file_name}, {EINVAL, FatalError::bad_file_name},
      {ELOOP, FatalError::bad_file_name},   {ENXIO, FatalError::no_such_device},
      {ENODEV, FatalError::no_such_device}, {EIO, FatalError::open_failure},
  };
  for (const auto& [system_error, expected] : cases) {
    SCOPED_TRACE(system_error);
    EXPECT_EQ(open_error_for(system_error), expected);
  }
}

TEST_F(ReportPathTest, FallsBackToReadingOnlyForAFileThatMayNotBeWritten) {
  const std::string name = path("locked.txt");
  std::ofstream(name) << "kept";
  // root may write any file with its mode bits cleared; an immutable file it may not.
  if (std::system(("chattr +i '" + name + "' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "no chattr here";
  const OpenOutcome outcome = open_report_path(name);
  std::system(("chattr -i '" + name + "'").c_str());
  EXPECT_EQ(outcome.access, OpenOutcome::Access::read_only);
  if (outcome.fd >= 0) ::close(outcome.fd);
}

}  // namespace
}  // namespace kalven::textio
