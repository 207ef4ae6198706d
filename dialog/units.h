// The length units the user may choose. Lengths are held in inches; typed
// lengths are divided by the unit's factor, printed ones multiplied by it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kalven::dialog {

struct LengthUnit {
  float factor;            // inches to this unit
  std::string_view label;  // four characters, printed in an A4 field
};

// Unit choices 1 (centimetres) and 2 (inches).
inline constexpr std::array<LengthUnit, 2> kLengthUnits = {{
    {2.54f, " cm "},
    {1.0f, " in."},
}};

// The unit of a choice, or nullptr for a choice other than 1 or 2.
inline const LengthUnit* length_unit(int32_t choice) {
  if (choice < 1 || choice > static_cast<int32_t>(kLengthUnits.size())) return nullptr;
  return &kLengthUnits[static_cast<size_t>(choice - 1)];
}

// A length held in inches as printed in the unit: the product rounded to single precision.
inline float in_unit(float inches, const LengthUnit& unit) { return inches * unit.factor; }

}  // namespace kalven::dialog
