// How far the tabulated beamwidths (horn_beamwidths, the sweep's columns)
// stray from the beamwidths of the pattern cuts, over a grid of designs.
//
//   pattern_accuracy [file.md]
//
// writes a markdown summary to the file, or to standard output without one.
// The 3 dB widths are compared with the cuts without obliquity factor: the
// tables hold the aperture pattern's own half-power points. The tabulated
// 10 dB widths fold in the obliquity factor (1 + cos theta) / 2 through a
// cos^m model of the pattern near the tabulated angle, so they are compared
// with the cuts that carry the factor; and, to tell the tables' share of
// that difference from the model's, the tables' 10 dB beam points
// themselves (2 arcsin(v lambda / aperture)) with the cuts without it.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "markdown_text.h"
#include "analysis/beamwidth.h"
#include "analysis/horn.h"
#include "analysis/radiation_pattern.h"
#include "analysis/design_tables.h"

namespace kalven {
namespace {

constexpr float kFrequencyGhz = 10.0f;         // every design at one frequency: only sizes in wavelengths matter
constexpr float kNearlyNoPhaseError = 0.001f;  // stands in for zero, which needs an infinite radius
constexpr float kCloseEnoughDeg = 0.05f;       // the share of designs within this is reported
constexpr double kDegreesPerRadian = 57.29577951308232;

// The grid: each plane's widths depend only on its own aperture (in
// wavelengths) and edge phase error, so the E-plane designs vary B and s with
// the H-plane part held, and the other way round.
constexpr float kHeightsWavelengths[] = {2.5f, 4.0f, 6.0f, 10.0f, 16.0f};
constexpr float kWidthsWavelengths[] = {3.5f, 5.0f, 7.0f, 10.0f, 16.0f};
constexpr float kSStep = 0.002f;
constexpr float kSLast = 0.46f;  // the E tables' last entry
constexpr float kTStep = 0.004f;
constexpr float kTLast = 1.0f;  // the H tables' last entry
constexpr float kHeldWidthWavelengths = 5.0f;
constexpr float kHeldT = 0.3f;
constexpr float kHeldHeightWavelengths = 4.0f;
constexpr float kHeldS = 0.1f;

// Phase errors of the grid: kNearlyNoPhaseError, then step, 2 step, ... up to last.
std::vector<float> phase_errors(float step, float last) {
  std::vector<float> values{kNearlyNoPhaseError};
  for (int32_t n = 1; static_cast<float>(n) * step <= last + step / 2.0f; ++n) {
    values.push_back(static_cast<float>(n) * step);
  }
  return values;
}

// A design of the grid: apertures in wavelengths, edge phase errors in wavelengths.
struct Design {
  float width_wavelengths;
  float height_wavelengths;
  float s;
  float t;

  Horn horn() const {
    const float lambda = wavelength_inches(kFrequencyGhz);
    const float a = width_wavelengths * lambda;
    const float b = height_wavelengths * lambda;
    return {a, b, b * b / (kPhaseErrorDenominator * lambda * s), a * a / (kPhaseErrorDenominator * lambda * t)};
  }
};

enum class Width { e_3db, h_3db, e_10db_aperture, h_10db_aperture, e_10db, h_10db };

bool in_e_plane(Width width) {
  return width == Width::e_3db || width == Width::e_10db_aperture || width == Width::e_10db;
}

// One width of one design: the pattern's against the table's, degrees.
struct Comparison {
  Width width;
  Design design;
  float pattern_deg;
  float table_deg;
  float difference() const { return table_deg - pattern_deg; }
  float phase_error() const { return in_e_plane(width) ? design.s : design.t; }
  float aperture_wavelengths() const { return in_e_plane(width) ? design.height_wavelengths : design.width_wavelengths; }
};

// Full width, degrees, at a tabulated beam point v: 2 arcsin(v lambda / aperture).
float width_at_beam_point(float beam_point, float lambda, float aperture) {
  return static_cast<float>(2.0 * std::asin(static_cast<double>(beam_point) * lambda / aperture) * kDegreesPerRadian);
}

// Edge phase error, wavelengths, of an aperture and radius (inches): aperture^2 / (8 lambda radius).
struct Comparisons {
  std::vector<Comparison> compared;
  int32_t left_out = 0;  // a level not reached within 90 degrees, or a tabulated sine above 1

  void add(Width width, const Design& design, std::optional<float> pattern_deg, float table_deg) {
    if (!pattern_deg || !std::isfinite(table_deg)) {
      ++left_out;
      return;
    }
    compared.push_back({width, design, *pattern_deg, table_deg});
  }
};

Comparisons compare_grid() {
  const float lambda = wavelength_inches(kFrequencyGhz);
  Comparisons c;
  for (const float height : kHeightsWavelengths) {
    for (const float s : phase_errors(kSStep, kSLast)) {
      const Design design{kHeldWidthWavelengths, height, s, kHeldT};
      const Horn horn = design.horn();
      const Beamwidths table = horn_beamwidths(kFrequencyGhz, horn);
      const PatternBeamwidths plain = pattern_beamwidths(kFrequencyGhz, horn, PatternPlane::e, {false});
      const PatternBeamwidths oblique = pattern_beamwidths(kFrequencyGhz, horn, PatternPlane::e, {true});
      const BeamPoints points = e_plane_beam_points(edge_phase_error(horn.height, lambda, horn.e_radius));
      c.add(Width::e_3db, design, plain.at_3db_deg, table.e_3db);
      c.add(Width::e_10db_aperture, design, plain.at_10db_deg, width_at_beam_point(points.at_10db, lambda, horn.height));
      c.add(Width::e_10db, design, oblique.at_10db_deg, table.e_10db);
    }
  }
  for (const float width : kWidthsWavelengths) {
    for (const float t : phase_errors(kTStep, kTLast)) {
      const Design design{width, kHeldHeightWavelengths, kHeldS, t};
      const Horn horn = design.horn();
      const Beamwidths table = horn_beamwidths(kFrequencyGhz, horn);
      const PatternBeamwidths plain = pattern_beamwidths(kFrequencyGhz, horn, PatternPlane::h, {false});
      const PatternBeamwidths oblique = pattern_beamwidths(kFrequencyGhz, horn, PatternPlane::h, {true});
      const BeamPoints points = h_plane_beam_points(edge_phase_error(horn.width, lambda, horn.h_radius));
      c.add(Width::h_3db, design, plain.at_3db_deg, table.h_3db);
      c.add(Width::h_10db_aperture, design, plain.at_10db_deg, width_at_beam_point(points.at_10db, lambda, horn.width));
      c.add(Width::h_10db, design, oblique.at_10db_deg, table.h_10db);
    }
  }
  return c;
}

// A row of a summary: one width over part of the grid.
struct RowSpec {
  Width width;
  const char* label;
  float from;  // phase errors from, wavelengths (inclusive)
  float to;    // up to (exclusive)
  float smallest_aperture_wavelengths;
  float largest_aperture_wavelengths;
  bool outside_jump_band = false;  // leave out s from 0.20 up to 0.24
};

constexpr float kGridSlack = 1e-4f;  // grid phase errors are float multiples of the step
constexpr float kAll = 1e9f;

// The E-plane band where the first 10 dB crossing jumps outward and the
// tables' windows straddle the jump (entries 0.20, 0.22 and 0.24).
constexpr float kJumpBandFrom = 0.2f;
constexpr float kJumpBandTo = 0.24f;

bool within(float phase_error, float from, float to) {
  return phase_error >= from - kGridSlack && phase_error < to - kGridSlack;
}

bool covers(const RowSpec& row, const Comparison& c) {
  const float p = c.phase_error();
  return c.width == row.width && within(p, row.from, row.to) &&
         !(row.outside_jump_band && within(p, kJumpBandFrom, kJumpBandTo)) &&
         c.aperture_wavelengths() >= row.smallest_aperture_wavelengths &&
         c.aperture_wavelengths() <= row.largest_aperture_wavelengths;
}

// The main table: every width over its phase-error range, the E-plane 10 dB
// widths apart below, inside and above the jump band.
constexpr RowSpec kMainRows[] = {
    {Width::e_3db, "E 3 dB | s 0.001-0.398", 0.0f, 0.4f, 0.0f, kAll},
    {Width::e_3db, "E 3 dB | s 0.40-0.46", 0.4f, 1.0f, 0.0f, kAll},
    {Width::h_3db, "H 3 dB | t 0.001-1.0", 0.0f, 2.0f, 0.0f, kAll},
    {Width::e_10db_aperture, "E 10 dB, aperture only | s 0.001-0.198", 0.0f, 0.2f, 0.0f, kAll},
    {Width::e_10db_aperture, "E 10 dB, aperture only | s 0.20-0.238", 0.2f, 0.24f, 0.0f, kAll},
    {Width::e_10db_aperture, "E 10 dB, aperture only | s 0.24-0.46", 0.24f, 1.0f, 0.0f, kAll},
    {Width::h_10db_aperture, "H 10 dB, aperture only | t 0.001-1.0", 0.0f, 2.0f, 0.0f, kAll},
    {Width::e_10db, "E 10 dB, sweep | s 0.001-0.198", 0.0f, 0.2f, 0.0f, kAll},
    {Width::e_10db, "E 10 dB, sweep | s 0.20-0.238", 0.2f, 0.24f, 0.0f, kAll},
    {Width::e_10db, "E 10 dB, sweep | s 0.24-0.46", 0.24f, 1.0f, 0.0f, kAll},
    {Width::h_10db, "H 10 dB, sweep | t 0.001-1.0", 0.0f, 2.0f, 0.0f, kAll},
};

// The sweep's 10 dB widths by aperture, outside the E-plane jump band: the
// cos^m model of the obliquity factor errs most where the angles are wide.
constexpr RowSpec kApertureRows[] = {
    {Width::e_10db, "E 10 dB, sweep | B 2.5 wl, s outside 0.20-0.238", 0.0f, 1.0f, 2.5f, 2.5f, true},
    {Width::e_10db, "E 10 dB, sweep | B 4 wl, s outside 0.20-0.238", 0.0f, 1.0f, 4.0f, 4.0f, true},
    {Width::e_10db, "E 10 dB, sweep | B 6 wl, s outside 0.20-0.238", 0.0f, 1.0f, 6.0f, 6.0f, true},
    {Width::e_10db, "E 10 dB, sweep | B 10 wl, s outside 0.20-0.238", 0.0f, 1.0f, 10.0f, 10.0f, true},
    {Width::e_10db, "E 10 dB, sweep | B 16 wl, s outside 0.20-0.238", 0.0f, 1.0f, 16.0f, 16.0f, true},
    {Width::h_10db, "H 10 dB, sweep | A 3.5 wl", 0.0f, 2.0f, 3.5f, 3.5f},
    {Width::h_10db, "H 10 dB, sweep | A 5 wl", 0.0f, 2.0f, 5.0f, 5.0f},
    {Width::h_10db, "H 10 dB, sweep | A 7 wl", 0.0f, 2.0f, 7.0f, 7.0f},
    {Width::h_10db, "H 10 dB, sweep | A 10 wl", 0.0f, 2.0f, 10.0f, 10.0f},
    {Width::h_10db, "H 10 dB, sweep | A 16 wl", 0.0f, 2.0f, 16.0f, 16.0f},
};

std::string where(const Comparison& c) {
  const Horn horn = c.design.horn();
  if (in_e_plane(c.width)) {
    return "s " + fixed(c.design.s, 3) + ", B " + fixed(c.design.height_wavelengths, 1) + " wl (B " +
           fixed(horn.height, 3) + " in, lE " + fixed(horn.e_radius, 3) + " in)";
  }
  return "t " + fixed(c.design.t, 3) + ", A " + fixed(c.design.width_wavelengths, 1) + " wl (A " +
         fixed(horn.width, 3) + " in, lH " + fixed(horn.h_radius, 3) + " in)";
}

std::string summary_line(const char* label, const std::vector<const Comparison*>& rows) {
  if (rows.empty()) return std::string("| ") + label + " | 0 | | | | | |";
  const Comparison* worst = rows.front();
  int32_t close = 0;
  for (const Comparison* c : rows) {
    if (std::abs(c->difference()) > std::abs(worst->difference())) worst = c;
    if (std::abs(c->difference()) <= kCloseEnoughDeg) ++close;
  }
  const double share = 100.0 * close / static_cast<double>(rows.size());
  return std::string("| ") + label + " | " + std::to_string(rows.size()) + " | " + fixed(worst->difference(), 3) +
         " | " + where(*worst) + " | " + fixed(worst->pattern_deg, 3) + " | " + fixed(worst->table_deg, 3) + " | " +
         fixed(share, 1) + " % |";
}

std::vector<const Comparison*> select(const Comparisons& all, const RowSpec& row) {
  std::vector<const Comparison*> rows;
  for (const Comparison& c : all.compared) {
    if (covers(row, c)) rows.push_back(&c);
  }
  return rows;
}

void write_table_head(std::ostream& out, const char* first_column) {
  out << "| Width | " << first_column << " | Compared | Largest difference, deg | Where | Pattern, deg | Table, deg "
      << "| Within " << fixed(kCloseEnoughDeg, 2) << " deg |\n"
      << "|---|---|---:|---:|---|---:|---:|---:|\n";
}

std::string grid_list(const float (&values)[5]) {
  std::string list;
  for (const float v : values) list += (list.empty() ? "" : ", ") + fixed(v, 1);
  return list;
}

// Where a cut's E-plane 10 dB width jumps: the largest rise between
// neighbouring phase errors of one aperture.
struct Jump {
  const Comparison* before = nullptr;
  const Comparison* after = nullptr;
};

Jump largest_rise(const Comparisons& all, Width width, float height_wavelengths) {
  Jump jump;
  const Comparison* previous = nullptr;
  for (const Comparison& c : all.compared) {
    if (c.width != width || c.design.height_wavelengths != height_wavelengths) continue;
    const bool larger = jump.before == nullptr ||
                        c.pattern_deg - previous->pattern_deg > jump.after->pattern_deg - jump.before->pattern_deg;
    if (previous != nullptr && larger) jump = {previous, &c};
    previous = &c;
  }
  return jump;
}

std::string jump_cell(const Jump& jump) {
  if (jump.before == nullptr) return "";
  return "s " + fixed(jump.before->design.s, 3) + " to " + fixed(jump.after->design.s, 3) + ": " +
         fixed(jump.before->pattern_deg, 2) + " to " + fixed(jump.after->pattern_deg, 2) + " deg";
}

void write_summary(std::ostream& out, const Comparisons& all) {
  out << "# Accuracy of the tabulated beamwidths\n\n"
      << "Written by `pattern_accuracy` (bench/pattern_accuracy.cpp): "
         "`build/release/bench/pattern_accuracy docs/accuracy.md`.\n\n"
      << "The sweep's beamwidths (`horn_beamwidths`, interpolated from the phase-error design tables) against the "
         "beamwidths of the pattern cuts (`pattern_beamwidths`: the first crossings of the level on each side of "
         "boresight). The cuts agree with a double-precision integration of the aperture field to better than "
         "0.001 degree (tests/radiation_pattern_test.cpp), so the differences are the tables'.\n\n"
      << "- **3 dB**: cuts without the obliquity factor; the tables hold the aperture pattern's half-power points.\n"
      << "- **10 dB, sweep**: the sweep's 10 dB widths against cuts with the obliquity factor (1 + cos theta) / 2, "
         "which those widths model as a cos^m(theta/2) pattern near the tabulated angle times cos^2(theta/2). The "
         "difference holds that model's error as well as the tables'.\n"
      << "- **10 dB, aperture only**: the tables' 10 dB beam points as widths, 2 arcsin(v lambda / aperture), "
         "against cuts without the factor: the tables' and their interpolation's share alone.\n"
      << "- Grid, all at " << fixed(kFrequencyGhz, 0) << " GHz: E plane B = " << grid_list(kHeightsWavelengths)
      << " wavelengths, s = 0.001 and " << fixed(kSStep, 3) << " to " << fixed(kSLast, 2) << " by "
      << fixed(kSStep, 3) << "; H plane A = " << grid_list(kWidthsWavelengths) << " wavelengths, t = 0.001 and "
      << fixed(kTStep, 3) << " to " << fixed(kTLast, 1) << " by " << fixed(kTStep, 3)
      << ". 0.001 stands in for no phase error, which needs an infinite radius. The other plane of each horn is "
         "held at A = "
      << fixed(kHeldWidthWavelengths, 1) << " wavelengths, t = " << fixed(kHeldT, 1)
      << " (E rows) or B = " << fixed(kHeldHeightWavelengths, 1) << " wavelengths, s = " << fixed(kHeldS, 1)
      << " (H rows).\n"
      << "- Difference = table minus pattern, degrees: the row's largest in size, with the design where it "
         "occurs.\n\n";
  write_table_head(out, "Phase errors");
  for (const RowSpec& row : kMainRows) out << summary_line(row.label, select(all, row)) << "\n";
  out << "\n" << all.left_out << " widths had no value on one side (a level not reached within 90 degrees, or a "
      << "tabulated sine above 1) and are left out.\n\n"
      << "## The sweep's 10 dB widths by aperture\n\n"
      << "Outside the E-plane jump band (s below 0.20 or from 0.24 up).\n\n";
  write_table_head(out, "Designs");
  for (const RowSpec& row : kApertureRows) out << summary_line(row.label, select(all, row)) << "\n";

  out << "\n## Where the cuts' E-plane 10 dB width jumps\n\n"
      << "The largest rise of the pattern's 10 dB width between neighbouring s of the grid. Without the obliquity "
         "factor the jump lies at the same s for every aperture; the factor lowers the pattern's shoulder most where "
         "the angles are wide, so for small apertures the first crossing stays inside to larger s. The sweep's "
         "widths climb across s 0.20 to 0.24 instead, as their three-entry windows straddle the entries 0.22 and "
         "0.24.\n\n"
      << "| B, wavelengths | Cut without obliquity | Cut with obliquity |\n|---:|---|---|\n";
  for (const float height : kHeightsWavelengths) {
    out << "| " << fixed(height, 1) << " | " << jump_cell(largest_rise(all, Width::e_10db_aperture, height)) << " | "
        << jump_cell(largest_rise(all, Width::e_10db, height)) << " |\n";
  }
}

}  // namespace
}  // namespace kalven

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: pattern_accuracy [file.md]\n";
    return 2;
  }
  const kalven::Comparisons all = kalven::compare_grid();
  if (argc == 1) {
    kalven::write_summary(std::cout, all);
    return std::cout ? 0 : 1;
  }
  std::ofstream file(argv[1]);
  kalven::write_summary(file, all);
  file.close();
  if (!file) {
    std::cerr << "pattern_accuracy: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
