#include "textio/fixed_field.h"

#include <cmath>
#include <cstdint>

namespace kalven::textio {
namespace {

using Uint128 = unsigned __int128;

// Exact decimal rounding of |x| * 10^decimals to an integer, ties to even.
// Returns false when the value is too large for any supported field.
bool scaled_magnitude(float x, int32_t decimals, Uint128& scaled) {
  const float magnitude = std::fabs(x);
  // 2^64 has 20 integer digits: wider than any supported field.
  if (magnitude >= 0x1p64f) return false;
  int32_t exponent = 0;
  const float fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
  // An integer mantissa of 24 bits: magnitude = mantissa * 2^(exponent - 24), exactly.
  const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 24));
  const int32_t shift = exponent - 24;
  Uint128 product = mantissa;
  for (int32_t i = 0; i < decimals; ++i) product *= 10;  // < 2^24 * 10^kMaxRealDecimals < 2^54
  if (shift >= 0) {
    scaled = product << shift;  // shift <= 40: < 2^94
    return true;
  }
  const int32_t right = -shift;
  if (right > 100) {  // product < 2^54 is far below half of 2^right: rounds to 0
    scaled = 0;
    return true;
  }
  const Uint128 quotient = product >> right;
  const Uint128 remainder = product - (quotient << right);
  const Uint128 half = Uint128{1} << (right - 1);
  const bool round_up = remainder > half || (remainder == half && (quotient & 1) != 0);
  scaled = quotient + (round_up ? 1 : 0);
  return true;
}

// 10^(kMaxRealWidth - 1): a rounded value this large has more digits than
// any supported field holds beside its decimal point.
constexpr uint64_t kTooManyDigits = [] {
  static_assert(kMaxRealWidth <= 20, "10^(width - 1) must fit in 64 bits");
  uint64_t power = 1;
  for (int32_t i = 1; i < kMaxRealWidth; ++i) power *= 10;
  return power;
}();

std::string asterisks(int32_t width) { return std::string(static_cast<size_t>(width), '*'); }

// " NaN", " Infinity" or " -Infinity", padded with blanks on the right.
std::string special_value(float x, int32_t width) {
  const std::string_view word = std::isnan(x) ? " NaN" : (x < 0 ? " -Infinity" : " Infinity");
  if (static_cast<int32_t>(word.size()) > width) return asterisks(width);
  std::string field(word);
  field.resize(static_cast<size_t>(width), ' ');
  return field;
}

}  // namespace

std::string render_real(float x, int32_t width, int32_t decimals) {
  if (!std::isfinite(x)) return special_value(x, width);
  Uint128 scaled = 0;
  if (!scaled_magnitude(x, decimals, scaled)) return asterisks(width);

  if (scaled >= kTooManyDigits) return asterisks(width);
  const bool rounds_to_zero = scaled == 0;

  // Digits of the rounded value, least significant first, at least d + 1 of
  // them, in 64-bit arithmetic (far faster than 128-bit division).
  char digits[kMaxRealWidth];
  int32_t count = 0;
  auto rest = static_cast<uint64_t>(scaled);
  do {
    digits[count++] = static_cast<char>('0' + static_cast<int>(rest % 10));
    rest /= 10;
  } while (rest != 0 || count <= decimals);

  const bool minus = std::signbit(x) && !rounds_to_zero;
  int32_t integer_digits = count - decimals;
  // A zero integer part keeps its zero only where the field has room for it.
  const bool zero_integer = integer_digits == 1 && digits[count - 1] == '0';
  if (zero_integer && width < decimals + 2 + (minus ? 1 : 0)) integer_digits = 0;

  const int32_t length = (minus ? 1 : 0) + integer_digits + 1 + decimals;
  if (length > width) return asterisks(width);

  std::string field(static_cast<size_t>(width), ' ');
  size_t at = static_cast<size_t>(width - length);
  if (minus) field[at++] = '-';
  for (int32_t i = decimals + integer_digits - 1; i >= decimals; --i) field[at++] = digits[i];
  field[at++] = '.';
  for (int32_t i = decimals - 1; i >= 0; --i) field[at++] = digits[i];
  return field;
}

std::string render_text(std::string_view text, int32_t width) {
  const auto w = static_cast<size_t>(width);
  if (text.size() >= w) return std::string(text.substr(0, w));
  return std::string(w - text.size(), ' ') + std::string(text);
}

namespace {

// One pass over a layout: builds records and sends them to the sink.
class LayoutWriter {
 public:
  LayoutWriter(RecordSink& sink, std::span<const FieldValue> values) : sink_(sink), values_(values) {}

  // Processes items; returns false once processing has stopped at a field with no value left.
  bool process(Layout items) {
    for (size_t i = 0; i < items.size(); ++i) {
      const LayoutItem& item = items[i];
      if (item.kind == LayoutItem::Kind::group) {
        const Layout body = items.subspan(i + 1, static_cast<size_t>(item.decimals));
        for (int32_t pass = 0; pass < item.count; ++pass)
          if (!process(body)) return false;
        i += body.size();
        continue;
      }
      if (!process_item(item)) return false;
    }
    return true;
  }

  // Sends the last record: whole, or open when the last item processed was `$`.
  void finish() { sink_.send_record(record_, left_open_); }

 private:
  bool process_item(const LayoutItem& item) {
    left_open_ = false;
    switch (item.kind) {
      case LayoutItem::Kind::literal:
        record_ += item.literal;
        return true;
      case LayoutItem::Kind::blanks:
        record_.append(static_cast<size_t>(item.count), ' ');
        return true;
      case LayoutItem::Kind::slash:
        sink_.send_record(record_, false);
        record_.clear();
        return true;
      case LayoutItem::Kind::dollar:
        left_open_ = true;
        return true;
      case LayoutItem::Kind::real:
      case LayoutItem::Kind::text:
        if (next_value_ == values_.size()) return false;
        record_ += render_field(item, values_[next_value_++]);
        return true;
      case LayoutItem::Kind::group:
        break;  // handled by process()
    }
    return true;
  }

  static std::string render_field(const LayoutItem& item, const FieldValue& value) {
    if (item.kind == LayoutItem::Kind::real) return render_real(std::get<float>(value), item.count, item.decimals);
    return render_text(std::get<std::string_view>(value), item.count);
  }

  RecordSink& sink_;
  std::span<const FieldValue> values_;
  size_t next_value_ = 0;
  std::string record_;
  bool left_open_ = false;
};

}  // namespace

void write_layout(RecordSink& sink, Layout layout, std::span<const FieldValue> values) {
  LayoutWriter writer(sink, values);
  writer.process(layout);
  writer.finish();
}

}  // namespace kalven::textio
