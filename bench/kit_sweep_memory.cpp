// The peak memory of a one-million-row CSV sweep of kalven-kit: runs the
// program as a child with its output sent to /dev/null and prints the
// child's peak resident set (ru_maxrss of wait4), which must not grow with
// the band. The aim is under 20 MB.
//
//   kalven_kit_sweep_memory [points]   (default 1000000)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr long kDefaultPoints = 1000000;
constexpr double kStartGhz = 10.0;
constexpr double kSpanGhz = 4.0;  // a WR-90 horn's band: the points lie within 10 to 14 GHz
constexpr double kKibPerMib = 1024.0;

}  // namespace

int main(int argc, char** argv) {
  const long points = argc > 1 ? std::atol(argv[1]) : kDefaultPoints;
  char band[64];
  std::snprintf(band, sizeof band, "%g:%g:%.9g", kStartGhz, kStartGhz + kSpanGhz,
                kSpanGhz / static_cast<double>(points - 1));
  std::vector<std::string> arguments = {KALVEN_KIT_BINARY, "sweep", "--guide", "WR-90", "--freq", "12",
                                        "--gain",          "20",    "--band",  band,    "--format", "csv"};
  std::vector<char*> argv_child;
  for (std::string& argument : arguments) argv_child.push_back(argument.data());
  argv_child.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  if (posix_spawn(&child, argv_child[0], &actions, nullptr, argv_child.data(), environ) != 0) {
    std::perror("kalven-kit");
    return 1;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "kalven-kit sweep --band %s failed (status %d)\n", band, status);
    return 1;
  }
  std::printf("kalven-kit sweep of %ld rows (CSV): peak RSS %.1f MiB\n", points,
              static_cast<double>(usage.ru_maxrss) / kKibPerMib);
  return 0;
}
