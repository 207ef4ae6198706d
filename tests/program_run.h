// Runs the built program as a separate process: the shared harness of the
// whole-program tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kalven::program_test {

std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& bytes);

// A fresh folder under /tmp, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ProgramRun {
  std::filesystem::path binary{};
  std::filesystem::path folder{};   // the working folder
  std::filesystem::path input{};    // standard input comes from this file
  std::string stdout_to{};          // "" to capture, "closed", or a path such as /dev/full
  long stdout_offset = 0;           // a captured standard output starts this far into its file
  bool merged = false;              // standard error goes where standard output goes (2>&1)
  std::vector<std::string> arguments{};
  int open_file_limit = 0;          // RLIMIT_NOFILE for the program; 0 leaves it
  long file_size_limit = 0;         // RLIMIT_FSIZE in bytes; 0 leaves it
};

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or 128 + the signal that ended the process
};

// Runs the program to its end. KALVEN_TEST_WRAPPER (for example
// "valgrind -q --error-exitcode=99") runs it under a tool.
Outcome run_program(const ProgramRun& run);

}  // namespace kalven::program_test
