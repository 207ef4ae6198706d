// What a whole kalven session costs above its I/O contract: runs the real
// kalven on a scripted session and the floor program (kalven_session_floor,
// which reads the same input and writes the same bytes, one write per
// report line) in alternation, and prints the median of the time ratios of
// the pairs. A ratio near 1 means the session costs little more than its I/O.
//
// The session is the whole-program test case six-sweeps-606-rows: the
// README's worked design, then six sweeps from 8 to 18 GHz in 0.1 GHz steps
// (606 rows, about 49 kB of console output and 50 kB of report). Its folder
// holds the typed input and the expected standard output and report; the
// floor writes those files, and each kalven run is checked against them.
//
//   kalven_session_bench [pairs]    (default 101)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultPairs = 101;
constexpr int kWarmUpPairs = 3;  // runs that fill the page cache, not counted

const fs::path kSession = KALVEN_BENCH_SESSION;

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh working folder under /tmp, removed at the end.
struct WorkFolder {
  WorkFolder() {
    char pattern[] = "/tmp/kalven-session-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    path = pattern;
  }
  ~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

// Runs `argv` in `folder` with the session's input, standard output to
// folder/stdout and no report left from an earlier run; returns the wall
// time from the start of the process to its end, in seconds. Ends the
// benchmark when the program does not end with status 0.
double timed_run(const fs::path& folder, const std::vector<std::string>& argv) {
  fs::remove(folder / "report.txt");
  std::vector<char*> args;
  for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int in = open((kSession / "stdin").c_str(), O_RDONLY);
    const int out = open((folder / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || chdir(folder.c_str()) != 0) _exit(120);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    close(in);
    close(out);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", argv[0].c_str(), status);
    std::exit(1);
  }
  return std::chrono::duration<double>(end - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : kDefaultPairs;
  if (pairs < 1) {
    std::fprintf(stderr, "usage: %s [pairs]\n", argv[0]);
    return 2;
  }
  const WorkFolder folder;
  const std::vector<std::string> kalven = {KALVEN_BINARY};
  const std::vector<std::string> floor = {KALVEN_SESSION_FLOOR, (kSession / "stdout").string(),
                                          (kSession / "report").string()};

  // The benchmark times the real session only.
  timed_run(folder.path, kalven);
  if (read_file(folder.path / "stdout") != read_file(kSession / "stdout") ||
      read_file(folder.path / "report.txt") != read_file(kSession / "report")) {
    std::fprintf(stderr, "kalven's output differs from the session's expected output\n");
    return 1;
  }

  std::vector<double> kalven_seconds;
  std::vector<double> floor_seconds;
  std::vector<double> ratios;
  for (int pair = -kWarmUpPairs; pair < pairs; ++pair) {
    const double k = timed_run(folder.path, kalven);
    const double f = timed_run(folder.path, floor);
    if (pair < 0) continue;
    kalven_seconds.push_back(k);
    floor_seconds.push_back(f);
    ratios.push_back(k / f);
  }
  constexpr double kMilliseconds = 1e3;
  std::printf("session %s, %d pairs\n", kSession.filename().c_str(), pairs);
  std::printf("kalven median %.3f ms, floor median %.3f ms\n", median(kalven_seconds) * kMilliseconds,
              median(floor_seconds) * kMilliseconds);
  std::printf("median time ratio kalven/floor %.3f\n", median(ratios));
}
