/*
 * Asks for a band, writes the head and rows of its sweep, and repeats while the answer is a yes,
 * keeping the band and the banner flag in the caller's state.
 */
#include "dialog/sweep.h"

#include "analysis/frequency_response.h"
#include "dialog/yes_no.h"
#include "textio/console.h"
#include "textio/free_form_input.h"
#include "textio/report_file.h"

namespace kalven::dialog {
namespace {

using namespace textio;

constexpr LayoutItem kSweepPrompt[] = {slash, lit(" Enter Freq(GHz) Start, Stop, Step "), dollar};

}  // namespace

void run_sweeps(Console& console, Report& report, SweepState& state, const ReportedDesign& reported) {
  do {
    write_console(console, kSweepPrompt);
    // An answer left without a value keeps the one from the sweep before, even one of an earlier
    // design, or zero at first.
    read_console_values(console, {&state.start, &state.stop, &state.step});
    write_report_head(console.output, report, state.banner_written, reported);
    // Each row is written as soon as it is computed; none is kept.
    for_each_response(reported.design.horn, Band{state.start, state.stop, state.step},
                      [&](const ResponseRow& row) { write_response_row(console.output, report, row, *reported.unit); });
    write_closing_question(console.output);
  } while (NYES(console) == kYes);
}

}  // namespace kalven::dialog
