// How a kalven-kit command fails: the exit statuses and the error that ends
// a command with a one-line message and one of them.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "kit/quantity.h"

namespace kalven::kit {

// Exit statuses of kalven-kit.
enum ExitStatus : int {
  kSuccess = 0,
  kInternalError = 1,      // a fault of the program itself, or memory exhausted
  kUsageError = 2,         // bad flags or values, or a horn that cannot be built
  kImpossibleDesign = 3,   // the computation has no answer (a math error)
  kFileError = 4,          // a file that cannot be read or written
  kPhysicsError = 5,       // the horn cannot work at all (below the guide's cutoff)
};

// An error that ends the command with a one-line message and a status.
struct CommandError : std::runtime_error {
  CommandError(ExitStatus status, const std::string& message) : std::runtime_error(message), status(status) {}
  ExitStatus status;
};

// The value of a parse, or a usage error naming the option.
template <typename T>
T value_or_usage_error(const Parsed<T>& parsed, std::string_view option) {
  if (const std::string* error = std::get_if<std::string>(&parsed))
    throw CommandError(kUsageError, std::string(option) + ": " + *error);
  return std::get<T>(parsed);
}

}  // namespace kalven::kit
