// Runs the built kalven-kit as a separate process in a folder, standard input
// from /dev/null: the harness of the kit's whole-program tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"

namespace kalven::program_test {

// `file_size_limit`: RLIMIT_FSIZE in bytes for the program; 0 leaves it.
inline Outcome run_kit(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                       long file_size_limit = 0) {
  return run_program(ProgramRun{.binary = KALVEN_KIT_BINARY,
                                .folder = folder,
                                .input = "/dev/null",
                                .arguments = arguments,
                                .file_size_limit = file_size_limit});
}

}  // namespace kalven::program_test
