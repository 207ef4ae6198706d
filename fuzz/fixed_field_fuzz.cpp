// Fuzzes the Fw.d renderer against an independent rendering built on the C
// library's exact decimal conversion, with the field's sign, leading-zero
// and asterisk rules applied here.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "textio/fixed_field.h"

namespace {

// Words start at the left and are filled up with blanks: " NaN" in width 6 gets two more, and in
// width 3 becomes three asterisks.
std::string padded_word(const std::string& word, int width) {
  if (static_cast<int>(word.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return word + std::string(static_cast<size_t>(width) - word.size(), ' ');
}

std::string reference(float x, int width, int decimals) {
  if (std::isnan(x)) return padded_word(" NaN", width);
  if (std::isinf(x)) return padded_word(x < 0 ? " -Infinity" : " Infinity", width);
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(x));  // exact, ties to even
  std::string digits = buffer[0] == '-' ? buffer + 1 : buffer;
  // A value that rounds to zero loses its minus: -0.004 with two decimals is printed as "-0.00"
  // and becomes "0.00".
  const bool all_zero = digits.find_first_not_of("0.") == std::string::npos;
  const bool minus = buffer[0] == '-' && !all_zero;
  if (decimals == 0) digits += '.';  // printf drops the point when there are no decimals
  // The leading zero goes only when the field is too narrow for it: 0.25 in F3.2 gives ".25", and
  // -0.25 in F4.2 gives "-.25". The point must already be in place, or a bare "0" would not match.
  if (digits.rfind("0.", 0) == 0 && width < decimals + 2 + (minus ? 1 : 0)) digits.erase(0, 1);
  const std::string field = (minus ? "-" : "") + digits;
  if (static_cast<int>(field.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - field.size(), ' ') + field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  float x = 0.0f;
  // Any bit pattern is taken as the value, so NaNs, infinities and negative zero are tried too.
  std::memcpy(&x, data, sizeof x);
  // Width and decimals are chosen independently, so fields too narrow for their decimals also
  // occur.
  const int width = 1 + data[4] % kalven::textio::kMaxRealWidth;
  const int decimals = data[5] % (kalven::textio::kMaxRealDecimals + 1);
  const std::string rendered = kalven::textio::render_real(x, width, decimals);
  const std::string expected = reference(x, width, decimals);
  if (rendered != expected) {
    uint32_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    std::fprintf(stderr, "F%d.%d of %.9g (bits %08x): got \"%s\", expected \"%s\"\n", width, decimals,
                 static_cast<double>(x), static_cast<unsigned>(bits), rendered.c_str(), expected.c_str());
    std::abort();
  }
  return 0;
}
