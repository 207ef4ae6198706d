#include "kit/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace kalven::kit {
namespace {

namespace fs = std::filesystem;

FileError file_error(const std::string& target, int error) {
  return FileError("cannot write '" + target + "': " + std::strerror(error));
}

// --- Temporary files that an interrupt removes ------------------------------
//
// A signal handler may only use what is async-signal-safe: the live temporary
// paths sit in a fixed table, and the handler unlinks them and raises the
// signal again with its default action. The table changes only while those
// signals are blocked, and the handlers are installed only while it is not
// empty. SIGXFSZ is ignored meanwhile, so that a file size limit fails the
// write (EFBIG, reported as any failed write) instead of ending the process
// with the temporary file left behind.

constexpr std::array kInterrupts = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kLiveSlots = 8;  // a command has at most two outputs in the making
constexpr size_t kPathBytes = 4096;

struct LiveTemporaries {
  std::array<std::array<char, kPathBytes>, kLiveSlots> paths{};
  std::array<volatile sig_atomic_t, kLiveSlots> used{};
  size_t count = 0;
  std::array<struct sigaction, kInterrupts.size()> previous{};
  struct sigaction previous_file_size{};
};

LiveTemporaries live;

extern "C" void remove_temporaries_and_reraise(int signal_number) {
  for (size_t slot = 0; slot < kLiveSlots; ++slot)
    if (live.used[slot]) ::unlink(live.paths[slot].data());
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);  // delivered, with the default action, once this handler returns
}

// Blocks the interrupts for its lifetime.
class InterruptsBlocked {
 public:
  InterruptsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal_number : kInterrupts) sigaddset(&blocked, signal_number);
    pthread_sigmask(SIG_BLOCK, &blocked, &before_);
  }
  ~InterruptsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  InterruptsBlocked(const InterruptsBlocked&) = delete;
  InterruptsBlocked& operator=(const InterruptsBlocked&) = delete;

 private:
  sigset_t before_{};
};

void install_handlers() {
  for (size_t i = 0; i < kInterrupts.size(); ++i) {
    sigaction(kInterrupts[i], nullptr, &live.previous[i]);
    if (live.previous[i].sa_handler == SIG_IGN) continue;  // an ignored interrupt (nohup) stays ignored
    struct sigaction handler {};
    handler.sa_handler = remove_temporaries_and_reraise;
    sigemptyset(&handler.sa_mask);
    for (int signal_number : kInterrupts) sigaddset(&handler.sa_mask, signal_number);
    sigaction(kInterrupts[i], &handler, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &live.previous_file_size);
}

void restore_handlers() {
  for (size_t i = 0; i < kInterrupts.size(); ++i) sigaction(kInterrupts[i], &live.previous[i], nullptr);
  sigaction(SIGXFSZ, &live.previous_file_size, nullptr);
}

// Creates a temporary file from `pattern` (ending in XXXXXX, replaced in
// place) and enters it in the table, with no moment at which an interrupt
// would leave it behind. Returns its descriptor, or -1 with errno set.
int create_temporary(std::string& pattern) {
  if (pattern.size() >= kPathBytes) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const InterruptsBlocked blocked;
  size_t slot = 0;
  while (slot < kLiveSlots && live.used[slot]) ++slot;
  if (slot == kLiveSlots) {
    errno = EMFILE;
    return -1;
  }
  const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor < 0) return -1;
  std::memcpy(live.paths[slot].data(), pattern.c_str(), pattern.size() + 1);
  if (live.count++ == 0) install_handlers();
  live.used[slot] = 1;
  return descriptor;
}

// Takes `path` out of the table; `remove` unlinks it first.
void forget_temporary(const std::string& path, bool remove) {
  const InterruptsBlocked blocked;
  if (remove) ::unlink(path.c_str());
  for (size_t slot = 0; slot < kLiveSlots; ++slot) {
    if (live.used[slot] && path == live.paths[slot].data()) {
      live.used[slot] = 0;
      if (--live.count == 0) restore_handlers();
      return;
    }
  }
}

// --- Where an output goes -----------------------------------------------------

constexpr int kMostLinks = 40;  // as the kernel's own limit on a path's symbolic links

// A path in /proc (/dev/stdout, /dev/fd/N) stands for an open file of this
// process: following it further would find a file the shell has open, or no
// file at all (a pipe).
bool is_process_file(const fs::path& path) {
  std::error_code error;
  const fs::path folder = fs::canonical(path.parent_path().empty() ? "." : path.parent_path(), error);
  return !error && folder.string().starts_with("/proc/");
}

// `path` with every symbolic link of its last component followed, up to a
// file of this process (kept as it is). A dangling link gives the file it
// would make.
fs::path followed_links(const std::string& target) {
  fs::path path(target);
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode) || is_process_file(path)) return path;
    std::error_code error;
    const fs::path link = fs::read_symlink(path, error);
    if (error) throw file_error(target, error.value());
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  throw file_error(target, ELOOP);
}

// The descriptor N of a path /proc/self/fd/N or /proc/<this process>/fd/N.
std::optional<int> own_descriptor(const fs::path& path) {
  std::error_code error;
  const fs::path folder = fs::canonical(path.parent_path(), error);
  const std::string name = path.filename().string();
  if (error || folder != fs::path("/proc/" + std::to_string(::getpid()) + "/fd") || name.empty() ||
      name.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::atoi(name.c_str());
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : target_(path) {
  if (path.empty() || path == "-") {
    target_ = "standard output";
    descriptor_ = STDOUT_FILENO;
    return;
  }
  const fs::path destination = followed_links(path);
  struct stat status {};
  const bool exists = ::stat(destination.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) throw file_error(target_, errno);
  if (exists && S_ISDIR(status.st_mode)) throw file_error(target_, EISDIR);

  if (exists && (!S_ISREG(status.st_mode) || is_process_file(destination))) {  // a device, a FIFO, /dev/stdout
    if (const std::optional<int> open_file = own_descriptor(destination)) {
      descriptor_ = ::fcntl(*open_file, F_DUPFD_CLOEXEC, 0);
    } else {
      descriptor_ = ::open(destination.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    if (descriptor_ < 0) throw file_error(target_, errno);
    owns_descriptor_ = true;
    return;
  }
  if (exists && ::faccessat(AT_FDCWD, destination.c_str(), W_OK, AT_EACCESS) != 0) throw file_error(target_, errno);

  final_ = destination.string();
  temporary_ = (destination.parent_path() / ("." + destination.filename().string() + ".XXXXXX")).string();
  descriptor_ = create_temporary(temporary_);
  if (descriptor_ < 0) throw file_error(target_, errno);
  owns_descriptor_ = true;
  if (exists) {
    (void)::fchown(descriptor_, status.st_uid, status.st_gid);  // kept where this process may keep it
    ::fchmod(descriptor_, status.st_mode & 07777);
  } else {
    ::fchmod(descriptor_, new_file_mode());  // mkstemp's 0600 would hide a new file from its group
  }
}

OutputFile::~OutputFile() {
  if (owns_descriptor_ && descriptor_ >= 0) ::close(descriptor_);
  if (!temporary_.empty() && !committed_) forget_temporary(temporary_, true);
}

void OutputFile::write(std::string_view bytes) {
  if (!write_all(descriptor_, bytes)) throw file_error(target_, errno);
}

void OutputFile::commit() {
  if (!temporary_.empty()) {
    if (::fsync(descriptor_) != 0) throw file_error(target_, errno);  // a late write error shows here
  }
  if (owns_descriptor_) {
    const int result = ::close(descriptor_);
    descriptor_ = -1;
    if (result != 0) throw file_error(target_, errno);
  }
  if (!temporary_.empty()) {
    if (std::rename(temporary_.c_str(), final_.c_str()) != 0) throw file_error(target_, errno);
    forget_temporary(temporary_, false);
  }
  committed_ = true;
}

void write_output(const std::string& path, std::string_view bytes) {
  OutputFile output(path);
  output.write(bytes);
  output.commit();
}

namespace {

// A library's failure, told about `target`: the message names `target`
// instead of the file the library wrote.
FileError failure_at(const std::string& target, const std::string& written, const std::string& message) {
  if (const size_t at = message.find(written); at != std::string::npos)
    return FileError(std::string(message).replace(at, written.size(), target));
  return FileError("cannot write '" + target + "': " + message);
}

// Copies the file at `path` into `output`, a block at a time.
void copy_into(const std::string& path, OutputFile& output, const std::string& target) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw file_error(target, errno);
  std::array<char, 1 << 16> block{};
  for (;;) {
    const ssize_t got = ::read(descriptor, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      const int error = errno;
      ::close(descriptor);
      if (got < 0) throw file_error(target, error);
      return;
    }
    try {
      output.write(std::string_view(block.data(), static_cast<size_t>(got)));
    } catch (...) {
      ::close(descriptor);
      throw;
    }
  }
}

// A temporary file of its own in the temporary folder, removed with it.
class StagingFile {
 public:
  explicit StagingFile(const std::string& target) {
    const char* folder = std::getenv("TMPDIR");
    path_ = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/kalven-kit.XXXXXX";
    const int descriptor = create_temporary(path_);
    if (descriptor < 0) throw file_error(target, errno);
    ::close(descriptor);
  }
  ~StagingFile() { forget_temporary(path_, true); }
  StagingFile(const StagingFile&) = delete;
  StagingFile& operator=(const StagingFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

void publish_file(const std::string& target, const std::function<void(const std::string&)>& write_to) {
  OutputFile output(target);
  if (!output.temporary_path().empty()) {  // a regular file: the library writes the temporary file itself
    try {
      write_to(output.temporary_path());
    } catch (const FileError&) {
      throw;
    } catch (const std::runtime_error& error) {
      throw failure_at(target, output.temporary_path(), error.what());
    }
  } else {  // written in place: the library writes a file of ours, copied through
    const StagingFile staging(target);
    try {
      write_to(staging.path());
    } catch (const FileError&) {
      throw;
    } catch (const std::runtime_error& error) {
      throw failure_at(target, staging.path(), error.what());
    }
    copy_into(staging.path(), output, target);
  }
  output.commit();
}

}  // namespace kalven::kit
