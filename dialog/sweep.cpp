#include "dialog/sweep.h"

#include <cmath>

#include "analysis/frequency_response.h"
#include "dialog/yes_no.h"
#include "textio/console.h"
#include "textio/free_form_input.h"
#include "textio/report_file.h"

namespace kalven::dialog {
namespace {

using namespace textio;

// Added to the step count so that a stop within 0.6 step of a point ends the band there.
constexpr float kPointCountRounding = 1.4f;
// 2^31: counts from here on are beyond the integer range.
constexpr float kIntegerRangeLimit = 2147483648.0f;

constexpr LayoutItem kSweepPrompt[] = {slash, lit(" Enter Freq(GHz) Start, Stop, Step "), dollar};

}  // namespace

int32_t sweep_point_count(float start, float stop, float step) {
  const float count = (stop - start) / step + kPointCountRounding;
  if (!(std::fabs(count) < kIntegerRangeLimit)) return 0;
  return static_cast<int32_t>(count);
}

void run_sweeps(SweepState& state, const ReportedDesign& reported) {
  do {
    write_console(kSweepPrompt);
    read_console_values({&state.start, &state.stop, &state.step});
    const int32_t points = sweep_point_count(state.start, state.stop, state.step);
    write_report_head(console_output(), report_file(), state.banner_written, reported);
    // Each row is written as soon as it is computed; none is kept.
    for (int32_t i = 1; i <= points; ++i) {
      const float frequency = state.start + static_cast<float>(i - 1) * state.step;
      write_response_row(console_output(), report_file(), response_at(frequency, reported.design.horn),
                         *reported.unit);
    }
    write_closing_question(console_output());
  } while (NYES() == kYes);
}

}  // namespace kalven::dialog
