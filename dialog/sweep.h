// The frequency sweep of a sized horn: reads a band, writes the report head,
// computes and writes one row per frequency, and offers another sweep.
#pragma once

#include <cstdint>

#include "analysis/horn.h"
#include "dialog/response_report.h"
#include "textio/console.h"
#include "textio/report_file.h"

namespace kalven::dialog {

// Sweep answers and the banner flag, kept for the whole run.
struct SweepState {
  float start = 0.0f;  // GHz
  float stop = 0.0f;   // GHz
  float step = 0.0f;   // GHz
  bool banner_written = false;
};

// Runs sweeps of one design until the user declines another.
void run_sweeps(textio::Console& console, textio::Report& report, SweepState& state,
                const ReportedDesign& reported);

}  // namespace kalven::dialog
