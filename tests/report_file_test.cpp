// Opening the report file: access fall-backs and the causes of failure.
#include "textio/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

namespace kalven::textio {
namespace {

// Gives each test a fresh directory of its own, made in SetUp and deleted in TearDown, so file
// names never collide between tests.
class ReportPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so this must be a writable array, not a pointer to
    // a literal.
    char pattern[] = "/tmp/kalven-report-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Binary mode keeps \r\n as written. A file that cannot be opened reads as "", just like an
  // empty one.
  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string dir_;
};

TEST_F(ReportPathTest, CreatesAMissingFileForReadingAndWriting) {
  const OpenOutcome outcome = open_report_path(path("new.txt"));
  ASSERT_EQ(outcome.access, OpenOutcome::Access::read_write);
  // 0 to 2 are the standard streams, so with those open a new descriptor starts at 3.
  EXPECT_GE(outcome.fd, 3);
  ::close(outcome.fd);
  EXPECT_EQ(contents(path("new.txt")), "");
}

TEST_F(ReportPathTest, KeepsAnExistingFileWhole) {
  // The temporary stream closes at the end of the statement, so the bytes are on file before the
  // open.
  std::ofstream(path("old.txt")) << "line 1\r\nline 2\r\n";
  const OpenOutcome outcome = open_report_path(path("old.txt"));
  ASSERT_EQ(outcome.access, OpenOutcome::Access::read_write);
  ::close(outcome.fd);
  EXPECT_EQ(contents(path("old.txt")), "line 1\r\nline 2\r\n");
}

TEST_F(ReportPathTest, NamesTheCauseWhenNoAttemptSucceeds) {
  ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
  std::ofstream(path("plain")) << "x";
  // The 300-byte name exceeds the usual 255-byte limit. The last name holds a null byte: as a C
  // string it would end at "a", which could be created, so EINVAL depends on the full length being
  // examined.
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

// Opens `name` in a child process that runs as an unprivileged user (root
// may read and write any file whatever its mode) and returns the access won.
OpenOutcome::Access access_without_privileges(const std::string& name) {
  // Dropping root cannot be undone, so a child does it and the parent keeps the rights it needs
  // for chown and clean-up.
  const pid_t child = fork();
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // The group goes first: once the user is dropped, setgid would be refused.
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(100);
    const OpenOutcome outcome = open_report_path(name);
    // _exit skips the test framework's exit handlers and buffers copied by fork. The access
    // travels as the exit status, which keeps only 8 bits.
    _exit(static_cast<int>(outcome.access));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return static_cast<OpenOutcome::Access>(WEXITSTATUS(status));
}

TEST_F(ReportPathTest, FallsBackToReadingOnlyThenToWritingOnly) {
  // mkdtemp makes the directory 0700, which would stop the unprivileged child from reaching the
  // files.
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  const std::pair<mode_t, OpenOutcome::Access> cases[] = {
      {0600, OpenOutcome::Access::read_write},
      {0400, OpenOutcome::Access::read_only},
      {0200, OpenOutcome::Access::write_only},
      {0000, OpenOutcome::Access::failed},
  };
  for (const auto& [mode, access] : cases) {
    SCOPED_TRACE(mode);
    // The mode prints in decimal: 0600 gives "mode-384".
    const std::string name = path("mode-" + std::to_string(mode));
    std::ofstream(name) << "kept";
    // The child must own the file for the owner bits to apply; the other bits are 0 in every case.
    if (geteuid() == 0) {
      ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
    }
    // Set after writing, since 0400 and 0000 would refuse an ordinary user's write.
    ASSERT_EQ(::chmod(name.c_str(), mode), 0);
    EXPECT_EQ(access_without_privileges(name), access);
  }
}

}  // namespace
}  // namespace kalven::textio
