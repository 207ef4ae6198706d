// The unit choices of the dialog: 1 centimetres, 2 inches. Typed lengths are
// taken into inches through the unit; printed ones come out of inches through it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/units.h"

namespace kalven::dialog {

struct UnitChoice {
  LengthUnit unit;
  std::string_view label;  // four characters, printed in an A4 field
};

inline constexpr std::array<UnitChoice, 2> kUnitChoices = {{
    {kCentimetres, " cm "},
    {kInches, " in."},
}};

// The unit of a choice, or nullptr for a choice other than 1 or 2.
inline const UnitChoice* unit_choice(int32_t choice) {
  if (choice < 1 || choice > static_cast<int32_t>(kUnitChoices.size())) return nullptr;
  return &kUnitChoices[static_cast<size_t>(choice - 1)];
}

// A length held in inches as printed in the chosen unit.
inline float in_unit(float inches, const UnitChoice& choice) { return from_inches(inches, choice.unit); }

}  // namespace kalven::dialog
