// Puts a command's output in place: on standard output, or in a file that
// appears whole or not at all (written to a temporary file beside it, then
// renamed over it).
#pragma once

#include <functional>
#include <string>

namespace kalven::kit {

// Writes `bytes` to `path`, or to standard output when `path` is empty.
// Throws std::runtime_error naming the file and the cause.
void write_output(const std::string& path, const std::string& bytes);

// Has `write_to(temporary_path)` make the file, then renames it to `path`;
// the temporary file is removed when anything fails. Throws std::runtime_error.
void publish_file(const std::string& path, const std::function<void(const std::string&)>& write_to);

}  // namespace kalven::kit
