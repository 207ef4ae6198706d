// The design dialog: from the title to the stop.
#pragma once

namespace kalven::dialog {

// Runs the whole dialog on the console. Never returns: the run ends at a
// stop, a fatal error, a math error or an interrupt.
[[noreturn]] void run();

}  // namespace kalven::dialog
