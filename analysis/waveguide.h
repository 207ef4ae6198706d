// Standard rectangular waveguides and the cutoff frequencies of their TE modes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kalven {

// One standard size: its names in the three numbering systems, inside
// dimensions and recommended TE-10 operating band.
struct WaveguideSize {
  std::string_view eia;      // EIA designation, "WR-90"
  std::string_view iec;      // IEC 60153-2 designation, "R100"
  std::string_view british;  // British (RCSC) designation, "WG16"; empty where there is none
  float width_in;            // inside broad dimension a, inches
  float height_in;           // inside narrow dimension b, inches
  float band_low_ghz;        // recommended operating band, GHz
  float band_high_ghz;
};

// Inside dimensions in millimetres, from the inch values.
float width_mm(const WaveguideSize& size);
float height_mm(const WaveguideSize& size);

// The EIA WR series from WR-2300 down to WR-3, largest first.
std::span<const WaveguideSize> standard_waveguides();

// The size named by a designation in any of the three systems: "WR-90",
// "WR90", "wr 90", "WG16", "wg-16", "R100". Letters in either case; one
// hyphen or blank may separate the letters from the number. Nothing for a
// name that is not in the table.
std::optional<WaveguideSize> find_waveguide(std::string_view designation);

// A transverse-electric mode TE-mn of a rectangular guide: m half-waves
// across the width, n across the height, not both zero.
struct TeMode {
  int32_t m;
  int32_t n;
  friend bool operator==(const TeMode&, const TeMode&) = default;
};

inline constexpr TeMode kTe10{1, 0};
inline constexpr TeMode kTe20{2, 0};
inline constexpr TeMode kTe01{0, 1};

// Cutoff frequency of TE-mn, GHz, of a guide with inside width and height in inches.
float cutoff_frequency_ghz(TeMode mode, float width_in, float height_in);

// Those of TE-10, TE-20 and TE-01 whose cutoff lies below the frequency
// (GHz), in that order: the modes a guide of these inside dimensions (inches) carries.
std::vector<TeMode> propagating_modes(float frequency_ghz, float width_in, float height_in);

}  // namespace kalven
