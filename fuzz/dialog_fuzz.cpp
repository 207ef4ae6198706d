// Fuzzes the whole dialog: the input bytes are what the user types. Every run
// must end in one of the program's defined ways, never by a crash or a hang.
//
// The run ends by throwing its end back here, where the run carries it out
// and gives its exit status. The run works in a private folder, removed
// when the fuzzer exits, and a slash in the report name is taken as an
// ordinary character so that no run can write outside it. The report file may grow to 1 MiB: a
// sweep of millions of rows ends there with a failed write.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "core/checked_math.h"
#include "dialog/driver.h"
#include "textio/run.h"

namespace {

constexpr rlim_t kReportSizeLimit = 1 << 20;
constexpr size_t kNameWidth = kalven::textio::kReportNameWidth;

// Statuses of a stop, a math error and the fatal errors that typed input can reach.
const std::set<int> kDefinedStatuses = {0, 3, 24, 38, 43, 59, 64, 88 /* 600 */, 90 /* 602 */};

int input_fd = -1;
std::filesystem::path folder;

// The report name (the first line whose first 70 characters are not all
// blank, as the name question is repeated after blank answers) with every
// slash made an underscore.
std::string confined(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    bool blank = true;
    for (size_t i = start; i < end; ++i) {
      if (text[i] == '/') text[i] = '_';
      if (i - start < kNameWidth && text[i] != ' ') blank = false;
    }
    if (!blank) break;
    start = end + 1;
  }
  return text;
}

// Leaves the private folder and removes it with the reports in it.
void remove_folder() {
  std::error_code ignored;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/kalven-dialog-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
  folder = pattern;
  std::atexit(remove_folder);
  const int null_output = open("/dev/null", O_WRONLY);
  dup2(null_output, STDOUT_FILENO);
  close(null_output);
  input_fd = memfd_create("typed-input", 0);
  const rlimit limit{kReportSizeLimit, kReportSizeLimit};
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, SIG_IGN);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
  const std::string typed = confined(data, size);
  if (ftruncate(input_fd, 0) != 0 || pwrite(input_fd, typed.data(), typed.size(), 0) != static_cast<ssize_t>(typed.size()) ||
      lseek(input_fd, 0, SEEK_SET) != 0 || dup2(input_fd, STDIN_FILENO) < 0)
    std::abort();
  kalven::textio::Run run({});
  kalven::set_math_error_handler(kalven::textio::math_error);
  try {
    kalven::dialog::run(run.console(), run.report());
  } catch (const kalven::textio::RunEnded& ended) {
    if (kDefinedStatuses.count(run.carry_out(ended.end())) == 0) std::abort();
    return 0;
  }
  std::abort();  // the dialog never returns
}
