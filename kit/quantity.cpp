#include "kit/quantity.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace kalven::kit {
namespace {

struct FrequencyUnit {
  std::string_view suffix;
  float per_ghz;  // this unit's frequencies in one GHz
};

constexpr std::array<FrequencyUnit, 2> kFrequencyUnits = {{{"GHz", 1.0f}, {"MHz", 1000.0f}}};

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(suffix[i])))
      return false;
  return true;
}

// Splits a trailing unit symbol off `text`; nothing when it has none.
std::optional<LengthUnit> take_length_unit(std::string_view& text) {
  for (const LengthUnit& unit : kLengthUnits) {
    if (ends_with_ignoring_case(text, unit.name)) {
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

Parsed<Size> parse_size_inches(std::string_view text, const LengthUnit& default_unit) {
  std::string_view numbers = text;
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

Parsed<float> parse_frequency_ghz(std::string_view text) {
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
  return std::get<float>(value) / per_ghz;
}

Parsed<Band> parse_band(std::string_view text) {
  const size_t first = text.find(':');
  const size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return quoted(text) + " is not a band START:STOP:STEP in GHz, such as 10:14:0.1";
  const Parsed<float> start = parse_frequency_ghz(text.substr(0, first));
  const Parsed<float> stop = parse_frequency_ghz(text.substr(first + 1, second - first - 1));
  const Parsed<float> step = parse_frequency_ghz(text.substr(second + 1));
  for (const Parsed<float>* part : {&start, &stop, &step})
    if (failed(*part)) return "band " + quoted(text) + ": " + std::get<std::string>(*part);
  const Band band{std::get<float>(start), std::get<float>(stop), std::get<float>(step)};
  if (band.stop_ghz < band.start_ghz) return "band " + quoted(text) + ": the stop lies below the start";
  return band;
}

}  // namespace kalven::kit
