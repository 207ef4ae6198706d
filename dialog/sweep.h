// The frequency sweep of a sized horn: reads a band, writes the report head,
// computes and writes one row per frequency, and offers another sweep.
#pragma once

#include <cstdint>

#include "analysis/horn.h"
#include "dialog/response_report.h"

namespace kalven::dialog {

// Sweep answers and the banner flag, kept for the whole run.
struct SweepState {
  float start = 0.0f;  // GHz
  float stop = 0.0f;   // GHz
  float step = 0.0f;   // GHz
  bool banner_written = false;
};

// Number of rows of a sweep: trunc((stop - start) / step + 1.4), so the last
// point lies at most 0.4 step beyond stop. None when that is not a finite
// number within the integer range.
int32_t sweep_point_count(float start, float stop, float step);

// Runs sweeps of one design until the user declines another.
void run_sweeps(SweepState& state, const ReportedDesign& reported);

}  // namespace kalven::dialog
