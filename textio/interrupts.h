// The console's interrupt signals: Ctrl-C (SIGINT), Ctrl-Break (SIGQUIT) and
// the closing of the console window (SIGHUP).
#pragma once

#include <signal.h>

namespace kalven::textio {

// The set of interrupt signals.
sigset_t interrupt_signals();

// Holds the interrupt signals until a new run begins: the run is ending.
void hold_interrupts_for_good();
bool interrupts_held_for_good();

// Lets interrupts in again: a new run begins.
void release_interrupts();

}  // namespace kalven::textio
