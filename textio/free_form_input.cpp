#include "textio/free_form_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "textio/console.h"
#include "textio/run_end.h"

namespace kalven::textio {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_token(char c) { return is_blank(c) || c == ',' || c == '/'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_letter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q';
}

// A number token: an optional sign, digits with at most one decimal point
// (at least one digit), then optionally an exponent letter E, D or Q in
// either case with an optional sign and its digits.
struct NumberToken {
  std::string_view mantissa;  // without a leading plus sign
  std::string_view exponent;  // sign and digits after the letter, possibly empty
  bool has_point_or_exponent;
};

bool parse_number_token(std::string_view token, NumberToken& number) {
  if (token.empty()) return false;
  const size_t mantissa_start = token[0] == '+' ? 1 : 0;  // the C library reads no plus sign
  size_t i = is_sign(token[0]) ? 1 : 0;
  bool digit_seen = false;
  bool point_seen = false;
  for (; i < token.size() && !is_exponent_letter(token[i]); ++i) {
    if (is_digit(token[i])) digit_seen = true;
    else if (token[i] == '.' && !point_seen) point_seen = true;
    else return false;
  }
  if (!digit_seen) return false;
  number.mantissa = token.substr(mantissa_start, i - mantissa_start);
  number.exponent = {};
  number.has_point_or_exponent = point_seen;
  if (i == token.size()) return true;
  ++i;  // the exponent letter
  const size_t exponent_start = i;
  if (i < token.size() && is_sign(token[i])) {
    ++i;
    if (i == token.size()) return false;  // a sign never stands last
  }
  for (; i < token.size(); ++i)
    if (!is_digit(token[i])) return false;
  number.exponent = token.substr(exponent_start);
  number.has_point_or_exponent = true;
  return true;
}

// "mantissa e exponent" as the C library reads it; a missing exponent is 0.
std::string decimal_text(const NumberToken& number) {
  std::string text(number.mantissa);
  if (!number.exponent.empty()) {
    text += 'e';
    text += number.exponent;
  }
  return text;
}

// Reals are rounded to the nearest single-precision value; a number too large
// for single precision cannot be converted, one too small becomes zero.
ReadStatus convert(const NumberToken& number, float& target) {
  const float value = std::strtof(decimal_text(number).c_str(), nullptr);
  if (std::isinf(value)) return ReadStatus::conversion_error;
  target = value;
  return ReadStatus::ok;
}

// An integer token is read as an integer; a token with a point or an exponent
// as a double-precision real whose integer part (toward zero) is kept.
ReadStatus convert(const NumberToken& number, int32_t& target) {
  const std::string text = decimal_text(number);
  double whole = 0.0;
  if (number.has_point_or_exponent) {
    whole = std::trunc(std::strtod(text.c_str(), nullptr));
  } else {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) return ReadStatus::conversion_error;
    whole = static_cast<double>(value);
  }
  if (!(whole >= std::numeric_limits<int32_t>::min() && whole <= std::numeric_limits<int32_t>::max()))
    return ReadStatus::conversion_error;
  target = static_cast<int32_t>(whole);
  return ReadStatus::ok;
}

ReadStatus assign(const NumberToken& number, const FreeFormTarget& target) {
  return std::visit([&](auto* variable) { return convert(number, *variable); }, target);
}

// Works through the lines of one free-form read.
class FreeFormReader {
 public:
  FreeFormReader(LineSource& source, std::span<const FreeFormTarget> targets)
      : source_(source), targets_(targets) {}

  ReadStatus run() {
    if (!source_.next_line(line_)) return ReadStatus::end_of_input;
    while (next_target_ < targets_.size()) {
      while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
      if (pos_ == line_.size()) {  // the end of a line only separates
        if (!source_.next_line(line_)) return ReadStatus::end_of_input;
        pos_ = 0;
        continue;
      }
      const char c = line_[pos_];
      if (c == '/') return ReadStatus::ok;
      if (c == ',') {
        ++pos_;
        if (separator_due_) separator_due_ = false;  // the comma after a value
        else ++next_target_;                        // a null: the target keeps its value
        continue;
      }
      const size_t start = pos_;
      while (pos_ < line_.size() && !ends_token(line_[pos_])) ++pos_;
      const ReadStatus status = take_token(std::string_view(line_).substr(start, pos_ - start));
      if (status != ReadStatus::ok) return status;
      separator_due_ = true;
    }
    return ReadStatus::ok;
  }

 private:
  // A value, r*v (v for the next r targets) or r* (r nulls).
  ReadStatus take_token(std::string_view token) {
    int32_t repeats = 1;
    const size_t star = token.find('*');
    if (star != std::string_view::npos) {
      const std::string_view count = token.substr(0, star);
      if (count.empty() || count.find_first_not_of("0123456789") != std::string_view::npos)
        return ReadStatus::syntax_error;
      const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), repeats);
      if (error != std::errc{}) return ReadStatus::conversion_error;
      if (repeats == 0) return ReadStatus::syntax_error;
      token.remove_prefix(star + 1);
      if (token.empty()) {
        skip_targets(repeats);
        return ReadStatus::ok;
      }
    }
    NumberToken number;
    if (!parse_number_token(token, number)) return ReadStatus::syntax_error;
    for (int32_t i = 0; i < repeats && next_target_ < targets_.size(); ++i) {
      const ReadStatus status = assign(number, targets_[next_target_++]);
      if (status != ReadStatus::ok) return status;
    }
    return ReadStatus::ok;
  }

  void skip_targets(int32_t count) {
    const size_t left = targets_.size() - next_target_;
    next_target_ += std::min(static_cast<size_t>(count), left);
  }

  LineSource& source_;
  std::span<const FreeFormTarget> targets_;
  size_t next_target_ = 0;
  std::string line_;
  size_t pos_ = 0;
  bool separator_due_ = false;  // a value was just taken: the next comma only separates
};

}  // namespace

ReadStatus read_free_form(LineSource& source, std::span<const FreeFormTarget> targets) {
  return FreeFormReader(source, targets).run();
}

bool read_text(LineSource& source, int32_t width, std::string& text) {
  if (!source.next_line(text)) return false;
  text.resize(static_cast<size_t>(width), ' ');
  return true;
}

void read_console_values(Console& console, std::initializer_list<FreeFormTarget> targets) {
  switch (read_free_form(console.input, std::span<const FreeFormTarget>(targets.begin(), targets.size()))) {
    case ReadStatus::ok:
      return;
    case ReadStatus::end_of_input:
      console_input_fatal(FatalError::end_of_file);
    case ReadStatus::syntax_error:
      console_input_fatal(FatalError::syntax);
    case ReadStatus::conversion_error:
      console_input_fatal(FatalError::conversion);
  }
}

std::string read_console_text(Console& console, int32_t width) {
  std::string text;
  if (!read_text(console.input, width, text)) console_input_fatal(FatalError::end_of_file);
  return text;
}

}  // namespace kalven::textio
