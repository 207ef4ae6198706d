// Constants and one-line helpers that several computing routines share.
#pragma once

namespace kalven {

// pi / 2, nearest single-precision value: scales x^2 into the Fresnel phase (pi/2) x^2.
inline constexpr float kHalfPi = 1.5707963f;

inline float squared(float x) { return x * x; }

}  // namespace kalven
