// Checked single-precision elementary functions.
//
// Every square root, logarithm, sine and cosine of the computing libraries
// goes through here (the gain models' double-precision square roots too). An argument outside the function's domain is reported
// to the handler installed on the calling thread; the kalven console program
// installs one that ends the run with the math-error lines, and a library
// caller gets a MathDomainError through throwing_math_errors. When the
// handler returns (no handler, or a profile that lets the arithmetic carry
// on), the function gives its IEEE result: NaN, or minus infinity for log(0).
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace kalven {

enum class MathFunction { sqrt, log, sin, cos };

enum class MathErrorKind {
  domain,       // argument outside the domain: sqrt(x < 0), log(x < 0), sin/cos(NaN)
  singularity,  // log(0); sqrt(0) where a routine needs a positive root
  total_loss,   // sin/cos of an infinite argument: no significance left
};

struct MathError {
  MathFunction function;
  MathErrorKind kind;
};

using MathErrorHandler = void (*)(const MathError& error);

// Installs the calling thread's handler that every reported error goes to;
// nullptr silences them. Returns the handler it replaces.
MathErrorHandler set_math_error_handler(MathErrorHandler handler);

// Sends an error to the installed handler, if any.
void report_math_error(const MathError& error);

// What went wrong, in words: "square root of a negative number", ...
std::string describe(const MathError& error);

// A math error met by a routine of the computing library, as its caller
// receives it: what() is "<routine>: <what went wrong>".
class MathDomainError : public std::domain_error {
 public:
  MathDomainError(std::string_view routine, const MathError& error);
  const MathError& error() const { return error_; }

 private:
  MathError error_;
};

namespace detail {
// Thrown by the handler that throwing_math_errors installs.
struct RaisedMathError {
  MathError error;
};
[[noreturn]] void raise_math_error(const MathError& error);
}  // namespace detail

// Runs `compute` with the first math error thrown as a MathDomainError that
// names `routine`; the thread's handler is restored afterwards.
template <typename Compute>
auto throwing_math_errors(std::string_view routine, Compute&& compute) {
  struct Restore {
    MathErrorHandler previous;
    ~Restore() { set_math_error_handler(previous); }
  } restore{set_math_error_handler(&detail::raise_math_error)};
  try {
    return std::forward<Compute>(compute)();
  } catch (const detail::RaisedMathError& raised) {
    throw MathDomainError(routine, raised.error);
  }
}

inline float checked_sqrt(float x) {
  if (x < 0.0f) [[unlikely]] {
    report_math_error({MathFunction::sqrt, MathErrorKind::domain});
  }
  return std::sqrt(x);
}

// The same in double precision, for the gain models that integrate in double.
inline double checked_sqrt(double x) {
  if (x < 0.0) [[unlikely]] {
    report_math_error({MathFunction::sqrt, MathErrorKind::domain});
  }
  return std::sqrt(x);
}

// A NaN argument is not an error of sqrt or log: it passes through quietly.
inline float checked_log(float x) {
  if (x <= 0.0f) [[unlikely]] {
    report_math_error({MathFunction::log, x == 0.0f ? MathErrorKind::singularity : MathErrorKind::domain});
  }
  return std::log(x);
}

namespace detail {
inline void check_trig_argument(MathFunction function, float x) {
  if (!std::isfinite(x)) [[unlikely]] {
    report_math_error({function, std::isnan(x) ? MathErrorKind::domain : MathErrorKind::total_loss});
  }
}
}  // namespace detail

inline float checked_sin(float x) {
  detail::check_trig_argument(MathFunction::sin, x);
  return std::sin(x);
}

inline float checked_cos(float x) {
  detail::check_trig_argument(MathFunction::cos, x);
  return std::cos(x);
}

}  // namespace kalven
