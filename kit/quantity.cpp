/*
 * Turns command-line text into lengths, sizes and frequency bands. Each parser works on a copy of
 * its text view, strips a unit symbol from the end, gives the remaining characters to parse_real,
 * checks the sign and converts to inches or GHz. A failure travels back as the string alternative
 * of Parsed, and callers reword or prefix it so that the message quotes what the user typed.
 * Frequencies share parse_typed_frequency, which applies no upper limit, so parse_frequency_ghz
 * and parse_band must each call too_high themselves.
 */
#include "kit/quantity.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace kalven::kit {
namespace {

struct FrequencyUnit {
  std::string_view suffix;
  float per_ghz;  // this unit's frequencies in one GHz
};

// Dividing a typed number by per_ghz gives GHz: 12000 with "MHz" becomes 12000 / 1000 = 12.
constexpr std::array<FrequencyUnit, 2> kFrequencyUnits = {{{"GHz", 1.0f}, {"MHz", 1000.0f}}};
constexpr float kMhzPerGhz = 1000.0f;

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  // The casts to unsigned char are needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char can hold for non-ASCII bytes.
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(suffix[i])))
      return false;
  return true;
}

// Splits a trailing unit symbol off `text`; nothing when it has none.
std::optional<LengthUnit> take_length_unit(std::string_view& text) {
  for (const LengthUnit& unit : kLengthUnits) {
    if (ends_with_ignoring_case(text, unit.name)) {
      // Only the symbol is removed. A blank before it stays, so "0.9 in" leaves "0.9 ", which
      // parse_real refuses.
      text.remove_suffix(unit.name.size());
      return unit;
    }
  }
  return std::nullopt;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

template <typename T>
bool failed(const Parsed<T>& parsed) {
  return std::holds_alternative<std::string>(parsed);
}

}  // namespace

Parsed<float> parse_real(std::string_view text) {
  float value = 0.0f;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // std::from_chars skips no leading blanks and stops at the first character it can't use, so the
  // stop != end test refuses trailing text. It does accept "inf" and "nan", hence the isfinite
  // test.
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value))
    return quoted(text) + " is not a number";
  return value;
}

Parsed<float> parse_length_inches(std::string_view text, const LengthUnit& default_unit) {
  std::string_view number = text;
  const LengthUnit unit = take_length_unit(number).value_or(default_unit);
  const Parsed<float> value = parse_real(number);
  if (failed(value)) return quoted(text) + " is not a length (a number with mm, cm or in)";
  if (!(std::get<float>(value) > 0.0f)) return quoted(text) + " is not a positive length";
  return to_inches(std::get<float>(value), unit);
}

Parsed<float> parse_length_or_none_inches(std::string_view text, const LengthUnit& default_unit) {
  std::string_view number = text;
  take_length_unit(number);
  // Zero needs no conversion, so the unit is dropped unread. Anything else is parsed again from
  // the full text, which keeps the unit and the usual messages.
  if (const Parsed<float> value = parse_real(number); !failed(value) && std::get<float>(value) == 0.0f) return 0.0f;
  return parse_length_inches(text, default_unit);
}

Parsed<Size> parse_size_inches(std::string_view text, const LengthUnit& default_unit) {
  std::string_view numbers = text;
  // The unit comes off the end before the split and applies to both numbers. "0.9inx0.4in" is
  // therefore refused, as its width part is still "0.9in".
  const LengthUnit unit = take_length_unit(numbers).value_or(default_unit);
  const size_t cross = numbers.find_first_of("xX");
  if (cross == std::string_view::npos) return quoted(text) + " is not a size WIDTHxHEIGHT, such as 0.9x0.4in";
  const Parsed<float> width = parse_real(numbers.substr(0, cross));
  const Parsed<float> height = parse_real(numbers.substr(cross + 1));
  if (failed(width) || failed(height)) return quoted(text) + " is not a size WIDTHxHEIGHT, such as 0.9x0.4in";
  if (!(std::get<float>(width) > 0.0f && std::get<float>(height) > 0.0f))
    return quoted(text) + " must have a positive width and height";
  return Size{to_inches(std::get<float>(width), unit), to_inches(std::get<float>(height), unit)};
}

namespace {

// A positive frequency in GHz and whether it was typed in GHz (or bare).
struct TypedFrequency {
  float ghz;
  // Lets too_high offer the MHz hint only when the number was not already typed in MHz.
  bool in_ghz;
};

Parsed<TypedFrequency> parse_typed_frequency(std::string_view text) {
  std::string_view number = text;
  float per_ghz = 1.0f;
  for (const FrequencyUnit& unit : kFrequencyUnits) {
    if (ends_with_ignoring_case(number, unit.suffix)) {
      number.remove_suffix(unit.suffix.size());
      per_ghz = unit.per_ghz;
      break;
    }
  }
  const Parsed<float> value = parse_real(number);
  if (failed(value)) return quoted(text) + " is not a frequency (a number with GHz or MHz)";
  if (!(std::get<float>(value) > 0.0f)) return quoted(text) + " is not a positive frequency";
  return TypedFrequency{std::get<float>(value) / per_ghz, per_ghz == 1.0f};
}

// The message for a frequency above the highest taken, or nothing.
std::optional<std::string> too_high(std::string_view text, const TypedFrequency& frequency) {
  if (frequency.ghz <= kHighestFrequencyGhz) return std::nullopt;
  std::string message = quoted(text) + " is too high: above " + shortest_text_of(kHighestFrequencyGhz) +
                        " GHz, beyond every standard waveguide's band";
  // With per_ghz at 1, ghz is still the number as typed. A bare 12000 would be 12 GHz if read as
  // MHz, so the hint appears; 2000000 would still be 2000 GHz, so it does not.
  if (frequency.in_ghz && frequency.ghz / kMhzPerGhz <= kHighestFrequencyGhz)
    message += "; did you mean " + shortest_text_of(frequency.ghz) + " MHz?";
  return message;
}

// The spacing of floats just above |x|: a step below it does not move a frequency on.
float float_resolution(float x) {
  const float magnitude = std::fabs(x);
  return std::nextafter(magnitude, std::numeric_limits<float>::infinity()) - magnitude;
}

}  // namespace

std::string shortest_text_of(float value) {
  // std::to_chars writes no terminating null, so the string is built from the range up to `end`.
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc{} ? std::string(text, end) : std::string();
}

Parsed<float> parse_frequency_ghz(std::string_view text) {
  const Parsed<TypedFrequency> frequency = parse_typed_frequency(text);
  if (failed(frequency)) return std::get<std::string>(frequency);
  if (const auto message = too_high(text, std::get<TypedFrequency>(frequency))) return *message;
  return std::get<TypedFrequency>(frequency).ghz;
}

Parsed<Band> parse_band(std::string_view text) {
  const size_t first = text.find(':');
  const size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return quoted(text) + " is not a band START:STOP:STEP in GHz, such as 10:14:0.1";
  // A third colon stays in the last part and fails there as a number. Each part may carry its own
  // unit: "10:14:100MHz" has a step of 0.1 GHz.
  const std::string_view parts_text[] = {text.substr(0, first), text.substr(first + 1, second - first - 1),
                                         text.substr(second + 1)};
  TypedFrequency parts[3];
  for (size_t i = 0; i < 3; ++i) {
    const Parsed<TypedFrequency> part = parse_typed_frequency(parts_text[i]);
    if (failed(part)) return "band " + quoted(text) + ": " + std::get<std::string>(part);
    parts[i] = std::get<TypedFrequency>(part);
  }
  const Band band{parts[0].ghz, parts[1].ghz, parts[2].ghz};
  const std::string name = "band " + quoted(text) + ": ";
  if (band.stop_ghz < band.start_ghz) return name + "the stop lies below the start";
  const auto below_resolution = [&](float at) {
    return name + "the step " + shortest_text_of(band.step_ghz) + " GHz is below the resolution of single-precision " +
           "frequencies near " + shortest_text_of(at) + " GHz (" + shortest_text_of(float_resolution(at)) +
           " GHz): its points would not be distinct";
  };
  // Float spacing grows with magnitude, so the start has the finest spacing in the band, and a
  // step too small there is too small throughout. Testing this before the count reports such a
  // step as the cause, not the number of points it leads to.
  if (band.step_ghz < float_resolution(band.start_ghz)) return below_resolution(band.start_ghz);
  if (band_point_count(band) <= 0) {
    // Computed in double for the message only, since the count does not fit the integer range
    // named there.
    const double points = (static_cast<double>(band.stop_ghz) - band.start_ghz) / band.step_ghz + 1.0;
    char count[32];
    std::snprintf(count, sizeof count, "%.3g", points);
    return name + "its " + count + " points are more than a band can count (at most " +
           std::to_string(std::numeric_limits<int32_t>::max()) + ")";
  }
  // A step can pass at the start and fail here: 0.000001 exceeds the spacing near 10 GHz (about
  // 0.00000095) but not the one near 20 GHz (about 0.0000019).
  if (band.step_ghz < float_resolution(band.stop_ghz)) return below_resolution(band.stop_ghz);
  // Passing the part's own text makes the message quote the offending part after the band prefix,
  // so "10000:14000:100" asks about 10000 MHz.
  for (size_t i = 0; i < 3; ++i)
    if (const auto message = too_high(parts_text[i], parts[i])) return name + *message;
  return band;
}

}  // namespace kalven::kit
