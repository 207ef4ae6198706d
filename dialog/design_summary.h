// The console summary of a sized horn, ending with the question whether the
// frequency response is wanted.
#pragma once

#include "dialog/unit_choice.h"
#include "synthesis/sizing.h"
#include "textio/fixed_field.h"

namespace kalven::dialog {

// Writes the summary: the actual gain in dB, then the dimensions in the unit.
void write_design_summary(textio::RecordSink& console, const HornDesign& design, float actual_gain_db,
                          const UnitChoice& unit);

}  // namespace kalven::dialog
