// kalven-kit's outputs as a careful Unix tool writes them: devices, FIFOs and
// standard output written in place, a symbolic link followed, a file's mode
// and owner kept, errors that name the user's target, and nothing left behind
// by a full disk or an interrupt.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/output_file.h"
#include "kit_run.h"

namespace kalven::kit {
namespace {

namespace fs = std::filesystem;
using program_test::Outcome;
using program_test::ProgramRun;
using program_test::read_file;
using program_test::run_kit;
using program_test::TempFolder;
using program_test::write_file;

// A whole command line, subcommand first; with no -o it prints to standard output, which the test
// for "-" takes as its reference. kHorn holds the same horn without a subcommand, so that it can
// follow "build", "plot horn" or "sweep".
const std::vector<std::string> kDesign = {"design", "--guide", "WR-90", "--freq", "12GHz", "--gain", "20"};
const std::vector<std::string> kHorn = {"--guide", "WR-90", "--freq", "12GHz", "--gain", "20"};

// Takes `first` by value and extends that copy, so the shared constants stay as they are. Calls
// nest: joined({"build"}, joined(kHorn, {"-o", "horn.dxf"})) gives build, then the horn's options,
// then the output.
std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The names in `folder`, without the harness's captures .stdout and .stderr.
std::set<std::string> names_in(const fs::path& folder) {
  // A set, because the iterator's order is unspecified and the tests compare a folder's whole
  // contents. Dot files other than the two captures are kept, so a hidden temporary file shows up.
  // Subfolders are not entered; a test that writes into one must call this on it as well.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != ".stdout" && name != ".stderr") names.insert(name);
  }
  return names;
}

// Standard error's lines that are not warnings or notes.
std::vector<std::string> error_lines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  // rfind(prefix, 0) can match at position 0 only, so a line that merely mentions a warning
  // further along still counts as an error.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("kalven-kit: warning:", 0) != 0 && line.rfind("kalven-kit: info:", 0) != 0) lines.push_back(line);
  return lines;
}

// Uses lstat, so a symbolic link is described itself and not what it points to. On failure the
// test is marked failed but the caller still gets a status, all zeros.
struct stat status_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

TEST(KitOutputTarget, ACharacterDeviceIsWrittenInPlace) {
  TempFolder folder;
  const fs::path device = folder.path() / "null";
  // Major 1, minor 3 is Linux's null device. Making one takes privileges that an ordinary user or
  // a container may lack, hence the skip.
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "making a device file is not permitted here: " << std::strerror(errno);
  // On a nodev mount mknod succeeds and only the opening is refused. Probing here keeps that
  // refusal from being counted against the program.
  if (const int probe = ::open(device.c_str(), O_WRONLY); probe < 0) {
    GTEST_SKIP() << "this file system does not open device files (nodev): " << std::strerror(errno);
  } else {
    ::close(probe);
  }
  const Outcome outcome = run_kit(joined(kDesign, {"-o", "null"}), folder.path());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // Renaming a finished temporary file over the target would also exit with 0, but would leave a
  // regular file here. Type and device number together show that the node itself survived.
  const struct stat status = status_of(device);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  EXPECT_EQ(status.st_rdev, makedev(1, 3));
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"null"});
}

TEST(KitOutputTarget, AFifoIsWrittenInPlace) {
  TempFolder folder;
  const fs::path fifo = folder.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO blocks until the other end is opened too, so the reader needs its own thread,
  // started before the program runs. Its loop ends when read returns 0, once the last writer has
  // closed.
  std::thread reader([&] {
    const int descriptor = ::open(fifo.c_str(), O_RDONLY);  // waits for the program
    char block[4096];
    for (ssize_t got; (got = ::read(descriptor, block, sizeof block)) > 0;) received.append(block, static_cast<size_t>(got));
    ::close(descriptor);
  });
  const Outcome outcome = run_kit(joined(kDesign, {"--format", "csv", "-o", "pipe"}), folder.path());
  // A reader still waiting (the program never opened the FIFO) gets an end of file.
  if (const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); unblock >= 0) ::close(unblock);
  // `received` belongs to the reader thread until this join; the checks below may look at it only
  // afterwards.
  reader.join();
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(received.substr(0, 30), "aperture_width_mm,aperture_hei");
  // Two line ends: the header and the one design's row. A FIFO written twice or cut short would
  // give another count.
  EXPECT_EQ(std::count(received.begin(), received.end(), '\n'), 2);
  EXPECT_TRUE(S_ISFIFO(status_of(fifo).st_mode));
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"pipe"});
}

TEST(KitOutputTarget, StandardOutputByDashAndByDevStdout) {
  TempFolder folder;
  const Outcome plain = run_kit(kDesign, folder.path());
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const std::string target : {"-", "/dev/stdout"}) {
    SCOPED_TRACE(target);
    const Outcome outcome = run_kit(joined(kDesign, {"-o", target}), folder.path());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, plain.out);
    // /dev/stdout leads to the harness's capture file, which names_in leaves out, so its type is
    // checked separately.
    EXPECT_TRUE(S_ISREG(status_of(folder.path() / ".stdout").st_mode));
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{});
  }
}

TEST(KitOutputTarget, ASymbolicLinkStaysALinkToTheNewFile) {
  TempFolder folder;
  fs::create_directory(folder.path() / "kept");
  write_file(folder.path() / "kept" / "horn.csv", "old\n");
  // A relative link is resolved from the folder that holds the link. The second link goes through
  // the first, link-to-link.csv to link.csv to kept/horn.csv, so following a single step would
  // replace link.csv with a regular file.
  fs::create_symlink("kept/horn.csv", folder.path() / "link.csv");
  fs::create_symlink("link.csv", folder.path() / "link-to-link.csv");
  fs::create_symlink("kept/new.csv", folder.path() / "dangling.csv");
  for (const std::string target : {"link.csv", "link-to-link.csv"}) {
    SCOPED_TRACE(target);
    const Outcome outcome = run_kit(joined(kDesign, {"--format", "csv", "-o", target}), folder.path());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(fs::is_symlink(folder.path() / target));
    EXPECT_EQ(read_file(folder.path() / "kept" / "horn.csv").substr(0, 17), "aperture_width_mm");
  }
  // A dangling link makes the file it names.
  const Outcome outcome = run_kit(joined(kDesign, {"--format", "csv", "-o", "dangling.csv"}), folder.path());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(fs::is_symlink(folder.path() / "dangling.csv"));
  EXPECT_EQ(read_file(folder.path() / "kept" / "new.csv").substr(0, 17), "aperture_width_mm");
  // Looks in the folder of the real files, where a temporary file made beside the resolved target
  // would be left.
  EXPECT_EQ(names_in(folder.path() / "kept"), (std::set<std::string>{"horn.csv", "new.csv"}));
}

TEST(KitOutputTarget, AnExistingFileKeepsItsModeAndOwner) {
  TempFolder folder;
  const fs::path file = folder.path() / "horn.json";
  write_file(file, "old\n");
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  // Giving a file to another owner takes root, so the owner is checked below only where this call
  // was made and succeeded. The mode is checked in either case.
  const bool chowned = ::geteuid() == 0 && ::chown(file.c_str(), 4321, 4322) == 0;
  const Outcome outcome = run_kit(joined(kDesign, {"--format", "json", "-o", "horn.json"}), folder.path());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const struct stat status = status_of(file);
  // The mask 07777 drops the file type bits that st_mode also carries. Mode 0600 differs from the
  // 0644 that a new file gets under the common umask 022, so a file made afresh would be noticed.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  if (chowned) {
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4322u);
  }
  EXPECT_EQ(read_file(file).substr(0, 1), "{");
  // A new file gets the usual mode: 0666 less the umask.
  const Outcome fresh = run_kit(joined(kDesign, {"--format", "json", "-o", "fresh.json"}), folder.path());
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  // umask can be read only by setting it, so it is set to 0 and put back at once. With a umask of
  // 022 the expected mode is 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(status_of(folder.path() / "fresh.json").st_mode & 07777, 0666u & ~mask);
}

TEST(KitOutputTarget, AFolderIsNamedAsAFolder) {
  TempFolder folder;
  // Each command must end with its output's name: command.back() serves as the folder to create
  // and as the name expected in the message.
  for (const std::vector<std::string>& command :
       {joined(kDesign, {"-o", "out"}), joined({"build"}, joined(kHorn, {"-o", "horn.dxf"})),
        joined({"plot", "horn"}, joined(kHorn, {"-o", "horn.png"}))}) {
    SCOPED_TRACE(command.back());
    fs::create_directory(folder.path() / command.back());
    const Outcome outcome = run_kit(command, folder.path());
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(error_lines(outcome.err),
              std::vector<std::string>{"kalven-kit: cannot write '" + command.back() + "': Is a directory"});
  }
}

// Every output format, on a disk that fills up (a file size limit): exit 4,
// one line that names the target, and the old file as it was.
TEST(KitOutputTarget, AFullDiskFailsEveryFormatAndLeavesNothing) {
  constexpr long kLimit = 1024;  // bytes: every output below is larger
  const std::vector<std::string> sweep = joined({"sweep", "--band", "8:14:0.1"}, kHorn);
  struct Case {
    std::vector<std::string> command;
    std::string target;
  };
  // The three sweep cases choose their format with --format. The build cases share one command, as
  // do the plot cases, so there only the target's extension tells the formats apart.
  const Case cases[] = {
      {joined(sweep, {"--format", "json"}), "out.json"},
      {joined(sweep, {"--format", "csv"}), "out.csv"},
      {joined(sweep, {"--format", "text"}), "out.txt"},
      {joined({"build"}, kHorn), "horn.dxf"},
      {joined({"build"}, kHorn), "horn.svg"},
      {joined({"build"}, kHorn), "horn.pdf"},
      {joined({"build"}, kHorn), "horn.stl"},
      {joined({"build"}, kHorn), "horn.scad"},
      {joined({"plot", "sweep", "--band", "8:14:0.25"}, kHorn), "sweep.png"},
      {joined({"plot", "sweep", "--band", "8:14:0.25"}, kHorn), "sweep.svg"},
      {joined({"plot", "sweep", "--band", "8:14:0.25"}, kHorn), "sweep.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    TempFolder folder;
    // The old content is 4 bytes, well under the limit, and must survive: a program that truncated
    // the target before it knew the write would succeed would lose it.
    write_file(folder.path() / c.target, "old\n");
    const Outcome outcome = run_kit(joined(c.command, {"-o", c.target}), folder.path(), kLimit);
    EXPECT_EQ(outcome.status, 4) << outcome.err;
    const std::vector<std::string> errors = error_lines(outcome.err);
    ASSERT_EQ(errors.size(), 1u) << outcome.err;
    // Only the start of the line and the quoted target are fixed; the cause that follows is left
    // open.
    EXPECT_EQ(errors[0].rfind("kalven-kit: cannot write ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("'" + c.target + "'"), std::string::npos) << errors[0];
    EXPECT_EQ(read_file(folder.path() / c.target), "old\n");
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{c.target});
  }
}

// A child process that has an output in the making, told by `ready` when its
// temporary file exists.
pid_t child_writing(const fs::path& target, int ready) {
  // The child never returns from this function: it waits in pause with `output` still alive, so no
  // destructor runs and only the signal handling can remove the temporary file. The byte goes out
  // after the write, so whoever reads it knows that the file exists. The caller must kill and reap
  // the child.
  const pid_t child = ::fork();
  if (child == 0) {
    OutputFile output(target.string());
    output.write("half a file");
    if (::write(ready, "!", 1) != 1) _exit(1);
    for (;;) ::pause();
  }
  return child;
}

TEST(OutputFile, AnInterruptLeavesNoTemporaryFile) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempFolder folder;
    write_file(folder.path() / "out.csv", "old\n");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = child_writing(folder.path() / "out.csv", ready[1]);
    char byte = 0;
    // Blocks until the child reports. A signal sent earlier could arrive before there is a
    // temporary file, and the test would prove nothing.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(names_in(folder.path()).size(), 2u);  // the old file and the temporary file
    ::kill(child, signal_number);
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The child must die of the signal itself, not exit with a status of its own, so that a parent
    // such as a shell sees an interrupted program. Cleaning up must therefore be followed by the
    // signal's default action.
    EXPECT_TRUE(WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == signal_number);
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"out.csv"});
    EXPECT_EQ(read_file(folder.path() / "out.csv"), "old\n");
  }
}

TEST(OutputFile, LeavesNothingUncommittedAndRestoresTheSignalHandlers) {
  TempFolder folder;
  {
    // Goes out of scope without being committed, so its destructor has to discard the file and put
    // the handlers back.
    OutputFile output((folder.path() / "out.txt").string());
    output.write("abandoned");
    struct sigaction during {};
    // A null new action makes sigaction a pure query: it reports the current handler and changes
    // nothing.
    sigaction(SIGINT, nullptr, &during);
    EXPECT_NE(during.sa_handler, SIG_DFL);
  }
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{});
  write_output((folder.path() / "out.txt").string(), "whole");
  EXPECT_EQ(read_file(folder.path() / "out.txt"), "whole");
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  // Checked after both ways an output can end, the abandoned one above and the completed
  // write_output.
  EXPECT_EQ(after.sa_handler, SIG_DFL);
}

// A library that writes by path: its file goes to the target whole, and its
// failure names the target, never the file it was given.
TEST(PublishFile, PutsALibrarysFileInPlaceAndNamesTheTargetInItsErrors) {
  TempFolder folder;
  const std::string target = (folder.path() / "figure.svg").string();
  const auto write_text = [](const std::string& path) { std::ofstream(path) << "<svg/>"; };
  publish_file(target, write_text);
  EXPECT_EQ(read_file(target), "<svg/>");

  const fs::path fifo = folder.path() / "pipe.svg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // As with the program's FIFO test, the read needs its own thread, because publish_file and the
  // reader each wait for the other to open the pipe.
  std::thread reader([&] { received = read_file(fifo); });
  publish_file(fifo.string(), write_text);
  reader.join();
  EXPECT_EQ(received, "<svg/>");

  // Makes a writer that always throws. An empty message stands for a library that quotes the path
  // it was given; any other text is thrown as it is, without a path.
  const auto failing = [](std::string message) {
    return [message](const std::string& path) {
      throw std::runtime_error(message.empty() ? "cannot write figure '" + path + "': out of memory" : message);
    };
  };
  // An error that quotes the path given to the writer must come out with the target in its place
  // and no second prefix. One without a path, such as "the drawing was cut short", gets "cannot
  // write", the target and a colon put before it.
  const std::pair<std::function<void(const std::string&)>, std::string> cases[] = {
      {failing(""), "cannot write figure '" + target + "': out of memory"},
      {failing("the drawing was cut short"), "cannot write '" + target + "': the drawing was cut short"},
  };
  for (const auto& [writer, message] : cases) {
    try {
      publish_file(target, writer);
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
  // Both failures came after a successful publish to the same target, so the earlier figure must
  // still be whole.
  EXPECT_EQ(read_file(target), "<svg/>");
  EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"figure.svg", "pipe.svg"}));
}

// The program interrupted while it copies a figure into a FIFO that nobody
// reads: the figure's temporary file goes with it.
TEST(KitOutputTarget, AnInterruptedProgramLeavesNoTemporaryFile) {
  TempFolder folder;
  const fs::path fifo = folder.path() / "figure.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // With O_NONBLOCK this open returns without waiting for a writer, and holding the end open lets
  // the program's own open succeed. The pipe is then cut to 4096 bytes, so a larger figure fills
  // it and stops the program in mid-copy.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // never read: the writer blocks
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETPIPE_SZ, 4096);
  const pid_t child = ::fork();
  if (child == 0) {
    // The child works inside the folder and has TMPDIR point there too, so a temporary file shows
    // up in names_in whether it is made beside the target or in the temporary directory.
    if (::chdir(folder.path().c_str()) != 0) _exit(120);
    ::setenv("TMPDIR", folder.path().c_str(), 1);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    std::vector<std::string> arguments = joined({KALVEN_KIT_BINARY, "plot", "sweep", "--band", "8:14:0.25"}, kHorn);
    arguments.insert(arguments.end(), {"-o", "figure.png"});
    // argv points into the strings of `arguments`, so that vector must be complete before the
    // pointers are taken: a later insertion could move the strings. execv needs the closing null
    // pointer.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  const auto temporary_files = [&] {
    std::set<std::string> names = names_in(folder.path());
    names.erase("figure.png");
    return names;
  };
  // Polls for the temporary file with a limit, so a program that never makes one fails the count
  // below after 60 seconds instead of hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (temporary_files().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(temporary_files().size(), 1u);
  ::kill(child, SIGINT);
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  ::close(reader);
  EXPECT_TRUE(WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGINT) << wait_status;
  EXPECT_EQ(temporary_files(), std::set<std::string>{});
}

// Run as another user where the test runs as root: the folder or the file
// is not writable.
TEST(OutputFile, PermissionErrorsNameTheTargetAndTheCause) {
  TempFolder folder;
  // Others may enter this folder but not create files in it, which is what makes new.txt fail for
  // the other user.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  fs::create_directory(folder.path() / "open");
  // Anyone may create and rename files here, so replacing locked.txt through a temporary file
  // would succeed in spite of its mode 0444. The refusal has to come from the target's own
  // permissions.
  ASSERT_EQ(::chmod((folder.path() / "open").c_str(), 0777), 0);
  write_file(folder.path() / "open" / "locked.txt", "old\n");
  ASSERT_EQ(::chmod((folder.path() / "open" / "locked.txt").c_str(), 0444), 0);
  for (const fs::path& target : {folder.path() / "new.txt", folder.path() / "open" / "locked.txt"}) {
    SCOPED_TRACE(target);
    int message[2];
    ASSERT_EQ(::pipe(message), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      // The group goes first: once the user id is given up, the process may no longer change its
      // group. It happens in a child because the test itself could not become root again.
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(1);
      // Sent back unchanged if nothing is thrown, so a write that wrongly succeeds shows up as
      // "written" in the comparison.
      std::string error = "written";
      try {
        write_output(target.string(), "new\n");
      } catch (const FileError& failure) {
        error = failure.what();
      }
      _exit(::write(message[1], error.data(), error.size()) == static_cast<ssize_t>(error.size()) ? 0 : 1);
    }
    ::close(message[1]);
    std::string error;
    char block[512];
    // Ends when the child exits, because the parent has already closed its own copy of the writing
    // end; with that still open, read would wait forever.
    for (ssize_t got; (got = ::read(message[0], block, sizeof block)) > 0;) error.append(block, static_cast<size_t>(got));
    ::close(message[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(error, "cannot write '" + target.string() + "': Permission denied");
  }
  EXPECT_EQ(read_file(folder.path() / "open" / "locked.txt"), "old\n");
  EXPECT_EQ(names_in(folder.path() / "open"), std::set<std::string>{"locked.txt"});
}

}  // namespace
}  // namespace kalven::kit
