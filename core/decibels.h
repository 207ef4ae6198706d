// Power ratios and decibels, in single precision.
#pragma once

#include <cmath>

#include "core/checked_math.h"

namespace kalven {

// 10 / ln 10, the nearest single-precision value: decibels per unit of the
// natural logarithm of a power ratio (dB = 10 log10 r = (10 / ln 10) ln r).
inline constexpr float kDbPerLnPowerRatio = 4.3429446f;

// The same factor to six significant digits, as the design summary rounds it.
inline constexpr float kDbPerLnPowerRatioSixDigits = 4.34294f;

inline constexpr float kDecibelBase = 10.0f;  // power ratio = 10^(dB / 10)

// Power ratio of a level in dB: 10^(dB / 10).
inline float db_to_power_ratio(float db) { return std::pow(kDecibelBase, db / kDecibelBase); }

// Level in dB of a power ratio, through the natural logarithm: a ratio of
// zero or less is a reported math error of the logarithm.
inline float power_ratio_to_db(float ratio) { return kDbPerLnPowerRatio * checked_log(ratio); }

// The same with the six-digit factor: the design summary's actual gain.
inline float power_ratio_to_db_six_digits(float ratio) { return kDbPerLnPowerRatioSixDigits * checked_log(ratio); }

}  // namespace kalven
