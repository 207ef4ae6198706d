/*
 * Passes each reported math error to one replaceable, program-wide handler.
 */
#include "analysis/checked_math.h"

namespace kalven {
namespace {
MathErrorHandler installed_handler = nullptr;
}  // namespace

void set_math_error_handler(MathErrorHandler handler) { installed_handler = handler; }

void report_math_error(const MathError& error) {
  // With no handler installed, the report is dropped and the caller continues.
  if (installed_handler != nullptr) installed_handler(error);
}

}  // namespace kalven
