// What a frequency sweep writes: the report head (banner once per run,
// design block, dimensions block, fixer line, table header), one row per
// frequency and the closing question.
#pragma once

#include <cstdint>

#include "analysis/frequency_response.h"
#include "dialog/unit_choice.h"
#include "synthesis/sizing.h"
#include "textio/fixed_field.h"

namespace kalven::dialog {

// Everything the report head shows of one design, as the user typed it and as it was sized.
struct ReportedDesign {
  float frequency_ghz;   // design frequency
  float gain_goal_db;    // as typed
  const UnitChoice* unit;
  float se;
  float sh;
  int32_t length_fixer;
  float guide_width;     // inches
  float guide_height;    // inches
  HornDesign design;     // lengths in inches
};

// Writes the head. The banner goes to the report only while `banner_written`
// is false, which it then becomes.
void write_report_head(textio::RecordSink& console, textio::RecordSink& report, bool& banner_written,
                       const ReportedDesign& reported);

// Writes a row to the report first, then to the console.
void write_response_row(textio::RecordSink& console, textio::RecordSink& report, const ResponseRow& row,
                        const UnitChoice& unit);

// Asks on the console whether another sweep is wanted, leaving the line open.
void write_closing_question(textio::RecordSink& console);

}  // namespace kalven::dialog
