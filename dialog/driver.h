// The design dialog: from the title to the stop.
#pragma once

#include "textio/console.h"
#include "textio/report_file.h"

namespace kalven::dialog {

// Runs the whole dialog on the console, writing the frequency responses to
// the report. Never returns: the run ends by throwing textio::RunEnded at a
// stop, a fatal error or a math error (or, in a program, at an interrupt).
[[noreturn]] void run(textio::Console& console, textio::Report& report);

}  // namespace kalven::dialog
