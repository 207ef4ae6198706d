// The thresholds:
// - a guide carries TE-10 above f_c = c / (2a), TE-20 above c / a, TE-01
//   above c / (2b) (analysis/waveguide);
// - close above f_c the guide wavelength lambda / sqrt(1 - (f_c / f)^2)
//   grows without bound: within 5 % of f_c it is over 3.2 free-space
//   wavelengths and changes by 10 % for a 1 % change of frequency, so the
//   guide's impedance and loss swing fast; a standard guide's recommended
//   band (analysis/waveguide's table) starts near 1.25 f_c for that reason;
// - the aperture model (a Kirchhoff aperture integration) needs an aperture
//   of about a wavelength or more in each direction;
// - its quadratic phase aperture^2 / (8 lambda l) is the path difference
//   l (1 - cos psi) from apex to aperture edge only for a small half-angle
//   psi = asin(aperture / (2 l)): the true path is 2 / (1 + cos psi) times
//   the quadratic one, 7.2 % longer at psi = 30 degrees, beyond which the
//   model's phase errors (and so gain and beamwidths) are no longer to be
//   trusted;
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
#include <array>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "analysis/design_tables.h"
#include "analysis/flare.h"
#include "analysis/waveguide.h"

namespace kalven::kit {
namespace {

constexpr float kJumpLow = 0.20f;   // E-plane table entries around the 10 dB jump, wavelengths
constexpr float kJumpHigh = 0.24f;
constexpr float kJumpShoulder = 0.238f;  // where the 10 dB level falls onto the shoulder
constexpr float kJumpErrorDeg = 25.0f;   // the 10 dB beamwidth's error there, up to
constexpr float kThroatMismatch = 1e-3f;  // relative difference of the two planes' axial lengths
constexpr float kNearCutoff = 0.05f;      // fraction above the TE-10 cutoff
constexpr float kWideFlareDeg = 30.0f;    // flare half-angle beyond which the quadratic phase fails
constexpr float kSameGuideSize = 1e-3f;   // relative difference within which a typed guide is a standard one

float last_abscissa(const TableGrid& grid) { return grid.step * static_cast<float>(grid.entries - 1); }

std::string number(float value, int decimals = 3) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  return text;
}

std::string percent(float fraction) { return number(100.0f * fraction, 0) + " %"; }

std::string at_frequencies(float low, float high) {
  return low == high ? "at " + number(low) + " GHz" : "from " + number(low) + " to " + number(high) + " GHz";
}

using Range = std::pair<float, float>;  // lowest and highest frequency, GHz

// The horn in use and what the checks derive from it.
struct Use {
  const UseOfHorn& use;

  std::string length(float inches) const {
    return number(from_inches(inches, use.unit)) + " " + std::string(use.unit.name);
  }
  std::string size(float width, float height) const {
    return number(from_inches(width, use.unit)) + " x " + length(height);
  }
  float s_at(float f) const { return edge_phase_error(use.horn.height, wavelength_inches(f), use.horn.e_radius); }
  float t_at(float f) const { return edge_phase_error(use.horn.width, wavelength_inches(f), use.horn.h_radius); }
  float cutoff(TeMode mode) const { return cutoff_frequency_ghz(mode, use.guide.width, use.guide.height); }

  // The frequencies (lowest and highest) at which `holds` is true, if any.
  template <typename Predicate>
  std::optional<Range> where(Predicate holds) const {
    if (!use.frequencies) return std::nullopt;
    std::optional<Range> range;
    const int32_t points = band_point_count(*use.frequencies);
    for (int32_t n = 0; n < points; ++n) {
      const float f = band_frequency(*use.frequencies, n);
      if (!holds(f)) continue;
      if (!range) range = Range{f, f};
      range->first = std::min(range->first, f);
      range->second = std::max(range->second, f);
    }
    return range;
  }

  // The standard guide of this size, if it is one.
  std::optional<WaveguideSize> standard_guide() const {
    for (const WaveguideSize& standard : standard_waveguides())
      if (std::fabs(standard.width_in - use.guide.width) <= kSameGuideSize * standard.width_in &&
          std::fabs(standard.height_in - use.guide.height) <= kSameGuideSize * standard.height_in)
        return standard;
    return std::nullopt;
  }

  bool fits_inside_aperture() const {
    return use.horn.width >= use.guide.width && use.horn.height >= use.guide.height;
  }
};

using Message = std::optional<std::string>;  // the finding's message, when it applies

struct Check {
  std::string_view code;
  Finding::Severity severity;
  ExitStatus status;  // how the command ends, for an error
  Message (*check)(const Use& use);
};

Message below_cutoff(const Use& u) {
  const float te10 = u.cutoff(kTe10);
  const auto range = u.where([&](float f) { return f <= te10; });
  if (!range) return std::nullopt;
  return "below the TE-10 cutoff of the feed guide (" + number(te10) + " GHz) " +
         at_frequencies(range->first, range->second) + ": no wave reaches the horn";
}

Message narrower_than_guide(const Use& u) {
  if (u.fits_inside_aperture()) return std::nullopt;
  return "cannot build this horn: the aperture (" + u.size(u.use.horn.width, u.use.horn.height) +
         ") is narrower than the guide (" + u.size(u.use.guide.width, u.use.guide.height) + ")";
}

Message throat_does_not_fit(const Use& u) {
  const Horn& horn = u.use.horn;
  if (!(horn.width > u.use.guide.width && horn.height > u.use.guide.height)) return std::nullopt;
  // A flare needs its apex behind the aperture to reach the guide at all.
  for (const auto& [plane, radius, aperture] : {std::tuple{"H-plane", horn.h_radius, horn.width},
                                                 std::tuple{"E-plane", horn.e_radius, horn.height}}) {
    if (radius < aperture / 2.0f)
      return std::string("cannot build this horn: the ") + plane + " slant radius (" + u.length(radius) +
             ") is under half the aperture it flares to (" + u.length(aperture) + "): its walls meet no apex";
  }
  const float h_length = flare_axial_length(horn.h_radius, horn.width, u.use.guide.width);
  const float e_length = flare_axial_length(horn.e_radius, horn.height, u.use.guide.height);
  if (std::fabs(h_length - e_length) <= kThroatMismatch * std::max(h_length, e_length)) return std::nullopt;
  return "cannot build this horn: the throat does not fit: the H-plane flare meets the guide " + u.length(h_length) +
         " behind the aperture, the E-plane flare " + u.length(e_length);
}

Message near_cutoff(const Use& u) {
  const float te10 = u.cutoff(kTe10);
  const auto range = u.where([&](float f) { return f > te10 && f <= te10 * (1.0f + kNearCutoff); });
  if (!range) return std::nullopt;
  return "within " + percent(kNearCutoff) + " of the TE-10 cutoff of the feed guide (" + number(te10) + " GHz) " +
         at_frequencies(range->first, range->second) + ": the guide's impedance and loss change fast there";
}

Message below_guide_band(const Use& u) {
  const std::optional<WaveguideSize> standard = u.standard_guide();
  if (!standard) return std::nullopt;
  const float te10 = u.cutoff(kTe10);
  const auto range = u.where([&](float f) { return f > te10 && f < standard->band_low_ghz; });
  if (!range) return std::nullopt;
  return "below the recommended band of " + std::string(standard->eia) + " (" + number(standard->band_low_ghz, 2) +
         " to " + number(standard->band_high_ghz, 2) + " GHz) " + at_frequencies(range->first, range->second);
}

// A higher mode of the feed guide that propagates.
template <const TeMode& kMode>
Message overmoded(const Use& u) {
  const float cutoff = u.cutoff(kMode);
  const auto range = u.where([&](float f) { return f > cutoff; });
  if (!range) return std::nullopt;
  return "the feed guide is overmoded: TE-" + std::to_string(kMode.m) + std::to_string(kMode.n) +
         " propagates above " + number(cutoff) + " GHz, " + at_frequencies(range->first, range->second);
}

Message guide_sides_swapped(const Use& u) {
  if (!(u.use.guide.height > u.use.guide.width)) return std::nullopt;
  return "the guide is given " + u.size(u.use.guide.width, u.use.guide.height) +
         ", higher than it is wide: the sides are probably swapped (give the broad side first, WIDTHxHEIGHT)";
}

Message wide_flare(const Use& u) {
  const Horn& horn = u.use.horn;
  if (!(horn.h_radius >= horn.width / 2.0f && horn.e_radius >= horn.height / 2.0f)) return std::nullopt;
  const float h_angle = flare_half_angle_deg(horn.h_radius, horn.width);
  const float e_angle = flare_half_angle_deg(horn.e_radius, horn.height);
  if (!(std::max(h_angle, e_angle) > kWideFlareDeg)) return std::nullopt;
  const bool h_wider = h_angle >= e_angle;
  return std::string("the ") + (h_wider ? "H" : "E") + "-plane flare's half-angle is " +
         number(h_wider ? h_angle : e_angle, 1) + " degrees, beyond " + number(kWideFlareDeg, 0) +
         ": the aperture model's quadratic phase no longer holds and its results are unreliable";
}

Message under_a_wavelength(const Use& u) {
  const auto range = u.where([&](float f) {
    const float lambda = wavelength_inches(f);
    return u.use.horn.width < lambda || u.use.horn.height < lambda;
  });
  if (!range) return std::nullopt;
  return "the aperture is under about one wavelength " + at_frequencies(range->first, range->second) +
         ": the aperture model is unreliable there";
}

Message e_plane_10db_jump(const Use& u) {
  if (!u.use.table_beamwidths) return std::nullopt;
  const auto range = u.where([&](float f) { return u.s_at(f) >= kJumpLow && u.s_at(f) <= kJumpHigh; });
  if (!range) return std::nullopt;
  const std::string s = range->first == range->second
                            ? "s = " + number(u.s_at(range->first))
                            : "s = " + number(u.s_at(range->first)) + " to " + number(u.s_at(range->second));
  return "the E-plane phase error " + s + " " + at_frequencies(range->first, range->second) +
         " lies between the table entries " + number(kJumpLow, 2) + " and " + number(kJumpHigh, 2) +
         ", where the 10 dB level falls onto the pattern's shoulder (s = " + number(kJumpShoulder) +
         "): the E-plane 10 dB beamwidth may be off by up to about " + number(kJumpErrorDeg, 0) + " degrees";
}

Message beyond_design_tables(const Use& u) {
  if (!u.use.table_beamwidths) return std::nullopt;
  const auto range = u.where([&](float f) {
    return u.s_at(f) > last_abscissa(kEPlaneGrid) || u.t_at(f) > last_abscissa(kHPlaneGrid);
  });
  if (!range) return std::nullopt;
  return "a phase error lies beyond the design tables (s up to " + number(last_abscissa(kEPlaneGrid), 2) +
         ", t up to " + number(last_abscissa(kHPlaneGrid), 2) + ") " + at_frequencies(range->first, range->second) +
         ": the beamwidths are extrapolated";
}

Message far_field_distance(const Use& u) {
  const auto range = u.where([](float) { return true; });
  if (!range || !(range->second > 0.0f)) return std::nullopt;
  const Horn& horn = u.use.horn;
  const float diagonal_squared = horn.width * horn.width + horn.height * horn.height;
  return "far field from 2 D^2 / lambda = " + u.length(2.0f * diagonal_squared / wavelength_inches(range->second)) +
         " (D the aperture diagonal) at " + number(range->second) + " GHz";
}

using Severity = Finding::Severity;

// Every check in the order its findings are listed (errors first).
const std::array<Check, 13> kChecks = {{
    {"below-cutoff", Severity::error, kPhysicsError, below_cutoff},
    {"aperture-narrower-than-guide", Severity::error, kUsageError, narrower_than_guide},
    {"throat-does-not-fit", Severity::error, kUsageError, throat_does_not_fit},
    {"near-cutoff", Severity::warning, kSuccess, near_cutoff},
    {"below-guide-band", Severity::warning, kSuccess, below_guide_band},
    {"overmoded", Severity::warning, kSuccess, overmoded<kTe20>},
    {"overmoded", Severity::warning, kSuccess, overmoded<kTe01>},
    {"guide-sides-swapped", Severity::warning, kSuccess, guide_sides_swapped},
    {"wide-flare", Severity::warning, kSuccess, wide_flare},
    {"aperture-under-a-wavelength", Severity::warning, kSuccess, under_a_wavelength},
    {"e-plane-10db-jump", Severity::warning, kSuccess, e_plane_10db_jump},
    {"beyond-design-tables", Severity::warning, kSuccess, beyond_design_tables},
    {"far-field-distance", Severity::info, kSuccess, far_field_distance},
}};

}  // namespace

std::vector<Finding> assess(const UseOfHorn& use) {
  const Use context{use};
  std::vector<Finding> findings;
  for (const Check& check : kChecks)
    if (Message message = check.check(context))
      findings.push_back({check.severity, std::string(check.code), std::move(*message), check.status});
  return findings;
}

bool has_error(std::span<const Finding> findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& finding) { return finding.severity == Finding::Severity::error; });
}

void add_finding(std::vector<Finding>& findings, Finding finding) {
  const auto place = std::upper_bound(findings.begin(), findings.end(), finding.severity,
                                      [](Finding::Severity severity, const Finding& f) { return severity < f.severity; });
  findings.insert(place, std::move(finding));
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
