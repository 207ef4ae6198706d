// The console's interrupts: Ctrl-C (SIGINT), Ctrl-Break (SIGQUIT) and the
// closing of the console window (SIGHUP). Their handler ends the run at once,
// except while a record is being written, when the interrupt waits for the
// record's end, and once the run is ending, when it is ignored: the run ends
// one way only.
#pragma once

namespace kalven::textio {

// A record begins: an interrupt that arrives now waits for its end.
void begin_record();
// A record ends: when no other record is open, an interrupt that waited is
// carried out now (unless the run is ending).
void end_record();

// The run is ending: interrupts are ignored until a new run begins.
void ignore_interrupts();

// A new run begins: interrupts end it again.
void accept_interrupts();

}  // namespace kalven::textio
