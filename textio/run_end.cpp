#include "textio/run_end.h"

#include "textio/interrupts.h"
#include "textio/profile.h"

namespace kalven::textio {
namespace {

// From here on the run ends one way only: no interrupt can start a second end.
[[noreturn]] void end_with(RunEnd end) {
  ignore_interrupts();
  throw RunEnded(std::move(end));
}

}  // namespace

void stop() {
  RunEnd end;
  end.kind = RunEnd::Kind::stop;
  end_with(std::move(end));
}

void fatal(FatalError error, int32_t unit, std::string_view file_name, std::string_view system_reason) {
  RunEnd end;
  end.kind = RunEnd::Kind::fatal;
  end.error = error;
  end.unit = unit;
  end.file_name = file_name;
  end.system_reason = system_reason;
  end_with(std::move(end));
}

void math_error(const MathError& error) {
  if constexpr (kProfile == Profile::alternate) return;  // the arithmetic carries NaN and infinities on
  RunEnd end;
  end.kind = RunEnd::Kind::math_error;
  end.math = error;
  end_with(std::move(end));
}

InterruptGuard::InterruptGuard() { begin_record(); }

InterruptGuard::~InterruptGuard() { end_record(); }

}  // namespace kalven::textio
