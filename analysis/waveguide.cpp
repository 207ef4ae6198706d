// Standard rectangular waveguides and the cutoff frequencies of their TE modes.
//
// A TE-mn mode of a guide with inside width a and height b propagates above
//   f_c = (c / 2) sqrt((m/a)^2 + (n/b)^2);
// with c = lambda F written as kalven's wavelength constant (inches times GHz)
// the cutoff of TE-10 is kWavelengthConstant / (2a). Closed form, single
// precision: about seven significant digits.
#include "analysis/waveguide.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "core/checked_math.h"
#include "core/units.h"
#include "analysis/horn.h"

namespace kalven {
namespace {


// Inside dimensions and recommended bands of EIA RS-261-B (Rectangular
// waveguides, WR3 to WR2300), with the matching IEC 60153-2 and British
// (RCSC) designations. Each band runs from about 1.25 to 1.9 times the TE-10
// cutoff, clear of the next mode's cutoff at twice it.
constexpr std::array<WaveguideSize, 34> kStandardWaveguides = {{
    {"WR-2300", "R3", "WG00", 23.000f, 11.500f, 0.32f, 0.49f},
    {"WR-2100", "R4", "WG0", 21.000f, 10.500f, 0.35f, 0.53f},
    {"WR-1800", "R5", "WG1", 18.000f, 9.000f, 0.43f, 0.62f},
    {"WR-1500", "R6", "WG2", 15.000f, 7.500f, 0.49f, 0.75f},
    {"WR-1150", "R8", "WG3", 11.500f, 5.750f, 0.64f, 0.96f},
    {"WR-975", "R9", "WG4", 9.750f, 4.875f, 0.75f, 1.12f},
    {"WR-770", "R12", "WG5", 7.700f, 3.850f, 0.96f, 1.45f},
    {"WR-650", "R14", "WG6", 6.500f, 3.250f, 1.12f, 1.70f},
    {"WR-510", "R18", "WG7", 5.100f, 2.550f, 1.45f, 2.20f},
    {"WR-430", "R22", "WG8", 4.300f, 2.150f, 1.70f, 2.60f},
    {"WR-340", "R26", "WG9A", 3.400f, 1.700f, 2.20f, 3.30f},
    {"WR-284", "R32", "WG10", 2.840f, 1.340f, 2.60f, 3.95f},
    {"WR-229", "R40", "WG11A", 2.290f, 1.145f, 3.30f, 4.90f},
    {"WR-187", "R48", "WG12", 1.872f, 0.872f, 3.95f, 5.85f},
    {"WR-159", "R58", "WG13", 1.590f, 0.795f, 4.90f, 7.05f},
    {"WR-137", "R70", "WG14", 1.372f, 0.622f, 5.85f, 8.20f},
    {"WR-112", "R84", "WG15", 1.122f, 0.497f, 7.05f, 10.00f},
    {"WR-90", "R100", "WG16", 0.900f, 0.400f, 8.20f, 12.40f},
    {"WR-75", "R120", "WG17", 0.750f, 0.375f, 10.00f, 15.00f},
    {"WR-62", "R140", "WG18", 0.622f, 0.311f, 12.40f, 18.00f},
    {"WR-51", "R180", "WG19", 0.510f, 0.255f, 15.00f, 22.00f},
    {"WR-42", "R220", "WG20", 0.420f, 0.170f, 18.00f, 26.50f},
    {"WR-34", "R260", "WG21", 0.340f, 0.170f, 22.00f, 33.00f},
    {"WR-28", "R320", "WG22", 0.280f, 0.140f, 26.50f, 40.00f},
    {"WR-22", "R400", "WG23", 0.224f, 0.112f, 33.00f, 50.00f},
    {"WR-19", "R500", "WG24", 0.188f, 0.094f, 40.00f, 60.00f},
    {"WR-15", "R620", "WG25", 0.148f, 0.074f, 50.00f, 75.00f},
    {"WR-12", "R740", "WG26", 0.122f, 0.061f, 60.00f, 90.00f},
    {"WR-10", "R900", "WG27", 0.100f, 0.050f, 75.00f, 110.00f},
    {"WR-8", "R1200", "WG28", 0.080f, 0.040f, 90.00f, 140.00f},
    {"WR-6", "R1400", "WG29", 0.065f, 0.0325f, 110.00f, 170.00f},
    {"WR-5", "R1800", "WG30", 0.051f, 0.0255f, 140.00f, 220.00f},
    {"WR-4", "R2200", "WG31", 0.043f, 0.0215f, 170.00f, 260.00f},
    {"WR-3", "R2600", "WG32", 0.034f, 0.0170f, 220.00f, 325.00f},
}};

// The modes propagating_modes() looks at, in the order it lists them.
constexpr std::array<TeMode, 3> kLowestModes = {kTe10, kTe20, kTe01};

// A designation in the form the lookup compares: upper-case letters, then
// the number with any one hyphen or blank after the letters removed
// ("wr-90" and "WR 90" both become "WR90"). Anything else is kept as it is,
// so it matches nothing.
std::string comparable(std::string_view designation) {
  std::string result;
  result.reserve(designation.size());
  bool in_prefix = true;
  for (size_t i = 0; i < designation.size(); ++i) {
    const char c = designation[i];
    const bool letter = std::isalpha(static_cast<unsigned char>(c)) != 0;
    if (in_prefix && !letter) {
      in_prefix = false;
      if ((c == '-' || c == ' ') && i > 0) continue;
    }
    result.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return result;
}

}  // namespace

float width_mm(const WaveguideSize& size) { return size.width_in * kMillimetres.per_inch; }

float height_mm(const WaveguideSize& size) { return size.height_in * kMillimetres.per_inch; }

std::span<const WaveguideSize> standard_waveguides() { return kStandardWaveguides; }

std::optional<WaveguideSize> find_waveguide(std::string_view designation) {
  const std::string wanted = comparable(designation);
  const auto found = std::ranges::find_if(kStandardWaveguides, [&wanted](const WaveguideSize& size) {
    return comparable(size.eia) == wanted || comparable(size.iec) == wanted ||
           (!size.british.empty() && comparable(size.british) == wanted);
  });
  if (found == kStandardWaveguides.end()) return std::nullopt;
  return *found;
}

float cutoff_frequency_ghz(TeMode mode, float width_in, float height_in) {
  const float across_width = static_cast<float>(mode.m) / width_in;    // half-waves per inch
  const float across_height = static_cast<float>(mode.n) / height_in;  // half-waves per inch
  return kWavelengthConstant / 2.0f * checked_sqrt(across_width * across_width + across_height * across_height);
}

std::vector<TeMode> propagating_modes(float frequency_ghz, float width_in, float height_in) {
  std::vector<TeMode> modes;
  for (const TeMode mode : kLowestModes) {
    if (cutoff_frequency_ghz(mode, width_in, height_in) < frequency_ghz) modes.push_back(mode);
  }
  return modes;
}

}  // namespace kalven
