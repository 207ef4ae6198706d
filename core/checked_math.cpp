/*
 * Keeps one math-error handler per thread, passes reported errors to it and puts them into words,
 * with a throwing handler whose exception throwing_math_errors turns into a MathDomainError.
 */
#include "core/checked_math.h"

#include <array>

namespace kalven {
namespace {

// A new thread starts with no handler, so its errors stay silent until it installs its own.
thread_local MathErrorHandler installed_handler = nullptr;

// Indexed by the MathFunction value, so the order must follow that enum.
constexpr std::array<std::string_view, 4> kFunctionWords = {"square root", "logarithm", "sine", "cosine"};

}  // namespace

MathErrorHandler set_math_error_handler(MathErrorHandler handler) {
  const MathErrorHandler previous = installed_handler;
  installed_handler = handler;
  return previous;
}

void report_math_error(const MathError& error) {
  if (installed_handler != nullptr) installed_handler(error);
}

std::string describe(const MathError& error) {
  std::string text(kFunctionWords[static_cast<size_t>(error.function)]);
  switch (error.kind) {
    case MathErrorKind::domain:
      return text + (error.function == MathFunction::sin || error.function == MathFunction::cos
                         ? " of a NaN argument"
                         : " of a negative number");
    case MathErrorKind::singularity:
      return text + " of zero";
    case MathErrorKind::total_loss:
      return text + " of an infinite argument";
  }
  return text;
}

MathDomainError::MathDomainError(std::string_view routine, const MathError& error)
    : std::domain_error(std::string(routine) + ": " + describe(error)), error_(error) {}

namespace detail {
// The thrown type does not derive from std::exception, so a catch of that base inside the
// computation lets it through to throwing_math_errors, which knows the routine's name.
void raise_math_error(const MathError& error) { throw RaisedMathError{error}; }
}  // namespace detail

}  // namespace kalven
