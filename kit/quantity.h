// Quantities typed on kalven-kit's command line: lengths and sizes with an
// optional unit suffix, frequencies with GHz or MHz, bands of frequencies.
// A parse gives the value or a one-line message saying what is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "analysis/frequency_response.h"
#include "core/units.h"

namespace kalven::kit {

template <typename T>
using Parsed = std::variant<T, std::string>;  // the value, or what is wrong with the text

// A real number, the whole text, rounded to single precision.
Parsed<float> parse_real(std::string_view text);

// A positive length, "22.86mm", "0.9in", "2.286cm" or "22.86" in
// `default_unit`; in inches.
Parsed<float> parse_length_inches(std::string_view text, const LengthUnit& default_unit);

// A length as parse_length_inches reads it, or 0 ("0", with or without a
// unit) for none: a thickness or a section that may be left out; in inches.
Parsed<float> parse_length_or_none_inches(std::string_view text, const LengthUnit& default_unit);

// A width x height pair with one unit for both: "0.9x0.4in", "22.86x10.16"
// (in `default_unit`); in inches.
struct Size {
  float width;
  float height;
};
Parsed<Size> parse_size_inches(std::string_view text, const LengthUnit& default_unit);

// The highest frequency taken, GHz: above every standard waveguide's band
// (WR-3 ends at 325 GHz) by a margin; higher is a unit mistaken (MHz typed
// as GHz) or a typo.
inline constexpr float kHighestFrequencyGhz = 1000.0f;

// A positive frequency up to kHighestFrequencyGhz, "12GHz", "12000MHz" or
// "12" (GHz); in GHz. Too high a frequency typed in GHz that would be right
// in MHz is refused with that hint.
Parsed<float> parse_frequency_ghz(std::string_view text);

// A band "start:stop:step" in GHz, each part as parse_frequency_ghz takes it
// (start and stop positive, step positive), whose step moves its
// frequencies on at single precision and whose points can be counted
// (band_point_count).
Parsed<Band> parse_band(std::string_view text);

// The shortest text that reads back as the float (std::to_chars).
std::string shortest_text_of(float value);

}  // namespace kalven::kit
