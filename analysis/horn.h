// A pyramidal horn as the analysis routines see it, and the free-space
// wavelength that every one of them starts from.
#pragma once

namespace kalven {

// Free-space wavelength constant: lambda in inches = 11.80285 / F in GHz.
inline constexpr float kWavelengthConstant = 11.80285f;

// Free-space wavelength, inches, at a frequency in GHz.
inline float wavelength_inches(float frequency_ghz) { return kWavelengthConstant / frequency_ghz; }

// Quadratic phase error at an aperture edge, wavelengths:
// aperture^2 / (8 lambda radius) for a flare of slant radius `radius`.
inline constexpr float kPhaseErrorDenominator = 8.0f;

inline float edge_phase_error(float aperture, float lambda, float radius) {
  return aperture * aperture / (kPhaseErrorDenominator * lambda * radius);
}

// Aperture and flare of a pyramidal horn, all in inches.
struct Horn {
  float width;     // aperture width A, along the waveguide's broad side (H plane)
  float height;    // aperture height B, along the narrow side (E plane)
  float e_radius;  // E-plane slant radius lE
  float h_radius;  // H-plane slant radius lH
};

}  // namespace kalven
