// Test fixture that records every math error the computing routines report.
//
// The console program's handler ends the run at the first error; here the
// handler returns, so the arithmetic carries on (as in the alternate
// profile) and a test can check what was reported first and what came out.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/checked_math.h"

namespace kalven::test_support {

class MathErrorRecorder : public ::testing::Test {
 protected:
  void SetUp() override {
    forget_errors();
    set_math_error_handler(&record);
  }
  void TearDown() override { set_math_error_handler(nullptr); }

  static const std::vector<MathError>& errors() { return reported(); }
  static void forget_errors() { reported().clear(); }

  // True when the first reported error is `function` failing with `kind`.
  static ::testing::AssertionResult first_error_is(MathFunction function, MathErrorKind kind) {
    if (reported().empty()) return ::testing::AssertionFailure() << "no math error was reported";
    const MathError& first = reported().front();
    if (first.function == function && first.kind == kind) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "first math error was function " << static_cast<int>(first.function)
                                         << ", kind " << static_cast<int>(first.kind);
  }

 private:
  static std::vector<MathError>& reported() {
    static std::vector<MathError> errors;
    return errors;
  }
  static void record(const MathError& error) { reported().push_back(error); }
};

}  // namespace kalven::test_support
