// The thresholds:
// - a guide carries TE-10 above f_c = c / (2a), TE-20 above c / a, TE-01
//   above c / (2b) (analysis/waveguide);
// - the aperture model (a Kirchhoff aperture integration) needs an aperture
//   of about a wavelength or more in each direction;
// - the E-plane 10 dB beam point jumps between the table entries s = 0.20
//   and 0.24 (at s = 0.238 the -10 dB level falls onto the pattern's
//   shoulder), where interpolated 10 dB beamwidths are off by up to about 25
//   degrees for small apertures (docs/accuracy.md measures 22.6 degrees at
//   B = 2.5 wavelengths, 14 at 4);
// - the design tables span s = 0 to 0.46 and t = 0 to 1.00;
// - the far field begins at about 2 D^2 / lambda, D the aperture diagonal
//   (the largest dimension of the aperture).
#include "kit/warnings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/design_tables.h"
#include "analysis/flare.h"
#include "analysis/waveguide.h"

namespace kalven::kit {
namespace {

constexpr float kJumpLow = 0.20f;   // E-plane table entries around the 10 dB jump, wavelengths
constexpr float kJumpHigh = 0.24f;
constexpr float kThroatMismatch = 1e-3f;  // relative difference of the two planes' axial lengths

float last_abscissa(const TableGrid& grid) { return grid.step * static_cast<float>(grid.entries - 1); }

std::string number(float value, int decimals = 3) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  return text;
}

std::string at_frequencies(float low, float high) {
  return low == high ? "at " + number(low) + " GHz" : "from " + number(low) + " to " + number(high) + " GHz";
}

// The frequencies (lowest and highest) at which `holds` is true, if any.
template <typename Predicate>
std::optional<std::pair<float, float>> where(std::span<const float> frequencies, Predicate holds) {
  std::optional<std::pair<float, float>> range;
  for (const float f : frequencies) {
    if (!holds(f)) continue;
    if (!range) range = std::pair{f, f};
    range->first = std::min(range->first, f);
    range->second = std::max(range->second, f);
  }
  return range;
}

}  // namespace

std::vector<Finding> assess(const UseOfHorn& use) {
  std::vector<Finding> findings;
  const auto add = [&](Finding::Severity severity, std::string code, std::string message) {
    findings.push_back({severity, std::move(code), std::move(message)});
  };
  const std::span<const float> f = use.frequencies_ghz;
  const auto length = [&](float inches) {
    return number(from_inches(inches, use.unit)) + " " + std::string(use.unit.name);
  };
  const Horn& horn = use.horn;

  const float te10 = cutoff_frequency_ghz(kTe10, use.guide.width, use.guide.height);
  if (const auto range = where(f, [&](float x) { return x <= te10; }))
    add(Finding::Severity::error, "below-cutoff",
        "below the TE-10 cutoff of the feed guide (" + number(te10) + " GHz) " +
            at_frequencies(range->first, range->second) + ": no wave reaches the horn");

  if (horn.width < use.guide.width || horn.height < use.guide.height)
    add(Finding::Severity::warning, "aperture-narrower-than-guide",
        "the aperture is narrower than the guide: the horn cannot be built");
  else if (horn.width > use.guide.width && horn.height > use.guide.height) {
    const float h_length = flare_axial_length(horn.h_radius, horn.width, use.guide.width);
    const float e_length = flare_axial_length(horn.e_radius, horn.height, use.guide.height);
    if (!(std::fabs(h_length - e_length) <= kThroatMismatch * std::max(h_length, e_length)))
      add(Finding::Severity::warning, "throat-does-not-fit",
          "the throat does not fit: the H-plane flare meets the guide " + length(h_length) +
              " behind the aperture, the E-plane flare " + length(e_length) + ": the horn cannot be built");
  }

  for (const auto& [mode, name] : {std::pair{kTe20, "TE-20"}, std::pair{kTe01, "TE-01"}}) {
    const float cutoff = cutoff_frequency_ghz(mode, use.guide.width, use.guide.height);
    if (const auto range = where(f, [&](float x) { return x > cutoff; }))
      add(Finding::Severity::warning, "overmoded",
          std::string("the feed guide is overmoded: ") + name + " propagates above " + number(cutoff) + " GHz, " +
              at_frequencies(range->first, range->second));
  }

  if (const auto range = where(f, [&](float x) {
        const float lambda = wavelength_inches(x);
        return horn.width < lambda || horn.height < lambda;
      }))
    add(Finding::Severity::warning, "aperture-under-a-wavelength",
        "the aperture is under about one wavelength " + at_frequencies(range->first, range->second) +
            ": the aperture model is unreliable there");

  const auto s_at = [&](float x) { return edge_phase_error(horn.height, wavelength_inches(x), horn.e_radius); };
  const auto t_at = [&](float x) { return edge_phase_error(horn.width, wavelength_inches(x), horn.h_radius); };
  if (const auto range = where(f, [&](float x) { return s_at(x) >= kJumpLow && s_at(x) <= kJumpHigh; }))
    add(Finding::Severity::warning, "e-plane-10db-jump",
        "the E-plane phase error lies between 0.20 and 0.24 " + at_frequencies(range->first, range->second) +
            ", where the 10 dB level falls onto the pattern's shoulder (s = 0.238): the E-plane 10 dB "
            "beamwidth may be off by up to about 25 degrees");
  if (const auto range = where(f, [&](float x) {
        return s_at(x) > last_abscissa(kEPlaneGrid) || t_at(x) > last_abscissa(kHPlaneGrid);
      }))
    add(Finding::Severity::warning, "beyond-design-tables",
        "a phase error lies beyond the design tables (s up to " + number(last_abscissa(kEPlaneGrid), 2) +
            ", t up to " + number(last_abscissa(kHPlaneGrid), 2) + ") " + at_frequencies(range->first, range->second) +
            ": the beamwidths are extrapolated");

  const float diagonal_squared = horn.width * horn.width + horn.height * horn.height;
  const float highest = f.empty() ? 0.0f : *std::max_element(f.begin(), f.end());
  if (highest > 0.0f)
    add(Finding::Severity::info, "far-field-distance",
        "far field from 2 D^2 / lambda = " + length(2.0f * diagonal_squared / wavelength_inches(highest)) +
            " (D the aperture diagonal) at " + number(highest) + " GHz");

  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.severity < b.severity; });
  return findings;
}

bool has_error(std::span<const Finding> findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& finding) { return finding.severity == Finding::Severity::error; });
}

std::string_view severity_name(Finding::Severity severity) {
  switch (severity) {
    case Finding::Severity::error:
      return "error";
    case Finding::Severity::warning:
      return "warning";
    case Finding::Severity::info:
      return "info";
  }
  return "";
}

}  // namespace kalven::kit
