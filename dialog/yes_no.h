// Yes/no answers: the first recognised letter in the first twenty
// characters of the line decides.
#pragma once

#include <cstdint>
#include <string_view>

#include "textio/console.h"

namespace kalven::dialog {

inline constexpr int32_t kYes = 1;
inline constexpr int32_t kNo = -1;
inline constexpr int32_t kNeither = 0;

// Classifies an answer: y, Y, s, S, d, D, j, J are yes; n, N is no; only the
// first twenty characters are looked at.
int32_t classify_answer(std::string_view answer);

// Reads one answer line from the console and classifies it.
int32_t NYES(textio::Console& console);

}  // namespace kalven::dialog
