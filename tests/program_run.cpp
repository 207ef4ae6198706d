/*
 * Runs a program in a forked child whose standard streams are tied to files, then hands back its
 * exit status and what those files hold. The parent builds the argument list before the fork; the
 * child redirects, applies its limits and execs, while the parent waits before reading the
 * captures. Scratch folders for such runs are made and removed here too.
 */
#include "program_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace kalven::program_test {

namespace fs = std::filesystem;

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

TempFolder::TempFolder() {
  char pattern[] = "/tmp/kalven-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // A test may have made a file immutable; it must go all the same.
  std::system(("chattr -R -i '" + path_.string() + "' 2>/dev/null").c_str());
  // With an error code remove_all reports failure without throwing filesystem errors out of the
  // destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

Outcome run_program(const ProgramRun& run) {
  std::vector<std::string> command;
  if (const char* wrapper = std::getenv("KALVEN_TEST_WRAPPER")) {
    std::istringstream words(wrapper);
    for (std::string word; words >> word;) command.push_back(word);
  }
  command.push_back(run.binary.string());
  command.insert(command.end(), run.arguments.begin(), run.arguments.end());
  // These pointers borrow the strings in command, which must stay unchanged until execvp.
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  const fs::path out_file = run.folder / ".stdout";
  const fs::path err_file = run.folder / ".stderr";
  const pid_t child = fork();
  if (child == 0) {
    // Done first, so relative input and output paths resolve inside the working folder.
    if (chdir(run.folder.c_str()) != 0) _exit(120);
    const int in = open(run.input.c_str(), O_RDONLY);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, STDIN_FILENO);
    dup2(err, STDERR_FILENO);
    if (run.stdout_to == "closed") {
      close(STDOUT_FILENO);
    } else {
      const fs::path out_path = run.stdout_to.empty() ? out_file : fs::path(run.stdout_to);
      const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // The skipped bytes read back as zeros: offset 100 and 5 bytes written give 105 in out.
      if (run.stdout_offset > 0) lseek(out, run.stdout_offset, SEEK_SET);
      dup2(out, STDOUT_FILENO);
      close(out);
    }
    // Must follow the standard output setup, whose target it copies; .stderr then stays empty.
    if (run.merged) dup2(STDOUT_FILENO, STDERR_FILENO);
    close(in);
    close(err);
    if (run.open_file_limit > 0) {
      const rlimit limit{static_cast<rlim_t>(run.open_file_limit), static_cast<rlim_t>(run.open_file_limit)};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (run.file_size_limit > 0) {
      const rlimit limit{static_cast<rlim_t>(run.file_size_limit), static_cast<rlim_t>(run.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execvp(argv[0], argv.data());
    // Reached only if execvp fails; _exit skips the parent's inherited exit handlers and stdio
    // buffers.
    _exit(127);
  }
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  Outcome outcome;
  // An end by SIGSEGV, signal 11, gives 139.
  outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  outcome.out = read_file(out_file);
  outcome.err = read_file(err_file);
  return outcome;
}

}  // namespace kalven::program_test
