// Reading typed answers: free-form numbers, a whole text line and a line of
// one-character fields.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "textio/console.h"
#include "textio/line_source.h"

namespace kalven::textio {

// A variable that a free-form read may fill. A target that receives no value
// (a null, or one after a slash) keeps what it held.
using FreeFormTarget = std::variant<int32_t*, float*>;

enum class ReadStatus {
  ok,
  end_of_input,      // the input ended before the read was complete
  syntax_error,      // a token that is not a number
  conversion_error,  // a number outside its target's range
};

// Fills the targets in order from one or more lines. Blanks, tabs, a comma
// and the end of a line separate values; two commas give a null; a slash
// ends the read; r*v repeats v and r* gives r nulls. The rest of the line
// after the last target is dropped.
ReadStatus read_free_form(LineSource& source, std::span<const FreeFormTarget> targets);

// The first `width` characters of the next line, blank-padded; false at the
// end of input.
bool read_text(LineSource& source, int32_t width, std::string& text);

// Console reads: they end the run on the end of input or a refused answer.
void read_console_values(Console& console, std::initializer_list<FreeFormTarget> targets);
std::string read_console_text(Console& console, int32_t width);

}  // namespace kalven::textio
