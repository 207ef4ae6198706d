#include "simulation/solver_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

extern char** environ;

namespace kalven::simulation {

namespace {

// How often the run checks for an interrupt while the child is quiet, ms.
constexpr int kPollIntervalMs = 200;
// Time the child's group has to end after SIGTERM before SIGKILL.
constexpr auto kTerminationGrace = std::chrono::seconds(3);
constexpr auto kReapInterval = std::chrono::milliseconds(20);

volatile sig_atomic_t g_interrupt_signal = 0;

void note_interrupt(int signal_number) { g_interrupt_signal = signal_number; }

// SIGINT and SIGTERM noted for the length of a run, the caller's handlers
// back after. Runs side by side (the levels of a mesh study) share one
// catcher: the first to start installs it, the last to end restores the
// caller's handlers, and an interrupt stops every run.
class InterruptCatcher {
 public:
  InterruptCatcher() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (users_++ > 0) return;
    g_interrupt_signal = 0;
    struct sigaction action {};
    action.sa_handler = note_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_int_);
    sigaction(SIGTERM, &action, &previous_term_);
  }
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;
  ~InterruptCatcher() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (--users_ > 0) return;
    sigaction(SIGINT, &previous_int_, nullptr);
    sigaction(SIGTERM, &previous_term_, nullptr);
  }
  int signal_number() const { return g_interrupt_signal; }

 private:
  static inline std::mutex mutex_;
  static inline int users_ = 0;
  static inline struct sigaction previous_int_ {};
  static inline struct sigaction previous_term_ {};
};

// A file descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Spawn attributes and file actions, destroyed when they go out of scope.
struct SpawnSetup {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

// Ends the child's process group: SIGTERM, then SIGKILL once the grace is over.
void stop_group(pid_t child) {
  kill(-child, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kTerminationGrace;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(kReapInterval);
  }
  kill(-child, SIGKILL);  // whatever the child left in its group
}

// Splits the output into lines, handing each complete one on; keeps the last
// line that was not empty for a failure's message.
class LineSplitter {
 public:
  explicit LineSplitter(const std::function<void(std::string_view)>& on_line) : on_line_(on_line) {}
  void feed(std::string_view chunk) {
    for (const char c : chunk) {
      if (c == '\n' || c == '\r') {
        flush();
      } else {
        pending_ += c;
      }
    }
  }
  void flush() {
    if (pending_.find_first_not_of(" \t") != std::string::npos) last_ = pending_;
    if (!pending_.empty()) on_line_(pending_);
    pending_.clear();
  }
  const std::string& last() const { return last_; }

 private:
  const std::function<void(std::string_view)>& on_line_;
  std::string pending_;
  std::string last_;
};

// Text after `key` in `line` parsed as a number, or nothing.
template <typename T>
std::optional<T> number_after(std::string_view line, std::string_view key) {
  const size_t at = line.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(at + key.size());
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '~')) rest.remove_prefix(1);
  T value{};
  const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::filesystem::path> find_program(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string_view::npos) {
    if (access(std::string(name).c_str(), X_OK) == 0) return std::filesystem::path(name);
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
    if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(colon + 1);
  }
}

void run_solver(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& folder, const std::function<void(std::string_view)>& on_line) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) throw SolverFailed(program.string(), "cannot create a pipe");
  Descriptor reading(pipe_ends[0]);
  Descriptor writing(pipe_ends[1]);

  SpawnSetup setup;
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  sigset_t no_mask;
  sigemptyset(&no_mask);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &no_mask);
  posix_spawnattr_setpgroup(&setup.attributes, 0);  // its own group
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_adddup2(&setup.actions, writing.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, writing.get(), STDERR_FILENO);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str());

  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const InterruptCatcher interrupts;
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ) != 0) {
    throw SolverMissing(program.string());
  }
  writing.reset();

  LineSplitter lines(on_line);
  std::string buffer(4096, '\0');
  while (true) {
    if (interrupts.signal_number() != 0) {
      stop_group(child);
      throw SolverInterrupted(interrupts.signal_number());
    }
    pollfd watch{reading.get(), POLLIN, 0};
    const int ready = poll(&watch, 1, kPollIntervalMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t count = read(reading.get(), buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;  // the child closed its output: it is ending
    lines.feed(std::string_view(buffer.data(), static_cast<size_t>(count)));
  }
  lines.flush();

  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    if (interrupts.signal_number() != 0) {
      stop_group(child);
      throw SolverInterrupted(interrupts.signal_number());
    }
  }
  if (interrupts.signal_number() != 0) throw SolverInterrupted(interrupts.signal_number());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && lines.last().empty()) throw SolverMissing(program.string());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::string how = WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                                : "exit status " + std::to_string(WEXITSTATUS(status));
    throw SolverFailed(program.filename().string(), lines.last().empty() ? how : lines.last() + " (" + how + ")");
  }
}

std::optional<SolverProgress> parse_progress(std::string_view line) {
  // "[@        4s] Timestep:          594 || Speed:   23.7 MC/s (...) || Energy: ~3.22e-14 (- 0.00dB)"
  const std::optional<int64_t> timestep = number_after<int64_t>(line, "Timestep:");
  const std::optional<double> elapsed = number_after<double>(line, "[@");
  const size_t energy = line.find("Energy:");
  if (!timestep || !elapsed || energy == std::string_view::npos) return std::nullopt;
  const std::optional<double> decay = number_after<double>(line.substr(energy), "(-");
  if (!decay) return std::nullopt;
  return SolverProgress{*timestep, *elapsed, -*decay};
}

}  // namespace kalven::simulation
