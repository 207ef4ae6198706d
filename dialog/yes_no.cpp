/*
 * Turns a typed line into yes, no or neither by scanning for the first letter it knows.
 */
#include "dialog/yes_no.h"

#include "textio/free_form_input.h"

namespace kalven::dialog {
namespace {

constexpr int32_t kAnswerWidth = 20;  // the answer is read as twenty one-character fields
constexpr std::string_view kYesLetters = "yYsSdDjJ";
constexpr std::string_view kNoLetters = "nN";

}  // namespace

int32_t classify_answer(std::string_view answer) {
  // Other characters are skipped: "ok, yes" passes o, k, the comma and the space and stops at y. A
  // shorter line is fine, as substr stops at its end.
  for (const char c : answer.substr(0, kAnswerWidth)) {
    if (kYesLetters.find(c) != std::string_view::npos) return kYes;
    if (kNoLetters.find(c) != std::string_view::npos) return kNo;
  }
  // Blank or unrecognised answers end here; the dialog tests only for kYes, so they count as a
  // refusal.
  return kNeither;
}

int32_t NYES(textio::Console& console) { return classify_answer(textio::read_console_text(console, kAnswerWidth)); }

}  // namespace kalven::dialog
