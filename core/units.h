// Length units. Every computing routine works in inches; a length in another
// unit is the length in inches times the unit's factor.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kalven {

struct LengthUnit {
  std::string_view name;  // symbol as typed and printed: "mm", "cm", "in"
  float per_inch;         // this unit's lengths in one inch
};

// Exact by the 1959 international inch, 25.4 mm.
inline constexpr LengthUnit kMillimetres{"mm", 25.4f};
inline constexpr LengthUnit kCentimetres{"cm", 2.54f};
inline constexpr LengthUnit kInches{"in", 1.0f};

inline constexpr std::array<LengthUnit, 3> kLengthUnits = {kMillimetres, kCentimetres, kInches};

// The unit of a symbol ("mm", "cm", "in"), or nothing.
inline std::optional<LengthUnit> length_unit_named(std::string_view name) {
  for (const LengthUnit& unit : kLengthUnits)
    if (unit.name == name) return unit;
  return std::nullopt;
}

// A length held in inches, in the unit: the product rounded to single precision.
inline float from_inches(float inches, const LengthUnit& unit) { return inches * unit.per_inch; }

// A length in the unit, in inches: the quotient rounded to single precision.
inline float to_inches(float length, const LengthUnit& unit) { return length / unit.per_inch; }

}  // namespace kalven
