// Whole-process time of a PNG figure against a plain design, both through
// kalven-kit: the time a user waits for `plot pattern -o x.png` and for
// `design`, from start to exit, as median wall and CPU (user + system) time
// over repeated runs.
//
//   kalven_figure_time [runs]      (default 20; figures go to a temporary folder)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Times {
  double wall_ms;
  double cpu_ms;
};

double cpu_ms_of_children() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs the program once with its output thrown away; exits on failure.
Times run_once(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const double cpu_before = cpu_ms_of_children();
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot run %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(1);
  }
  return {std::chrono::duration<double, std::milli>(end - start).count(), cpu_ms_of_children() - cpu_before};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

Times median_times(const std::vector<std::string>& arguments, int runs) {
  std::vector<double> wall;
  std::vector<double> cpu;
  for (int i = 0; i < runs; ++i) {
    const Times t = run_once(arguments);
    wall.push_back(t.wall_ms);
    cpu.push_back(t.cpu_ms);
  }
  return {median(wall), median(cpu)};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const std::string kit = KALVEN_KIT;
  const std::string png = (std::filesystem::temp_directory_path() / "kalven_figure_time.png").string();
  const std::vector<std::string> horn{"--guide", "WR-90", "--freq", "12GHz", "--gain", "20"};
  std::vector<std::string> design{kit, "design"};
  std::vector<std::string> figure{kit, "plot", "pattern"};
  design.insert(design.end(), horn.begin(), horn.end());
  figure.insert(figure.end(), horn.begin(), horn.end());
  figure.insert(figure.end(), {"-o", png});
  const Times d = median_times(design, runs);
  const Times f = median_times(figure, runs);
  std::filesystem::remove(png);
  std::printf("median of %d runs          wall ms   cpu ms\n", runs);
  std::printf("kalven-kit design          %7.1f  %7.1f\n", d.wall_ms, d.cpu_ms);
  std::printf("kalven-kit plot pattern    %7.1f  %7.1f   (PNG)\n", f.wall_ms, f.cpu_ms);
  std::printf("figure over design         %7.1f  %7.1f   ms more\n", f.wall_ms - d.wall_ms, f.cpu_ms - d.cpu_ms);
  return 0;
}
