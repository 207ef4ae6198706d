/*
 * Writes a frequency sweep's output to two sinks, the console and the report. The head comes
 * first, then one row per computed frequency, then a question on the console alone; the banner,
 * the dimensions and the fixer line go to the report only. Fixed layouts hold the texts and field
 * widths, and the value lists fill their fields in order, so the two must change together. Lengths
 * arrive in inches and are converted as they are handed to a layout.
 */
#include "dialog/response_report.h"

namespace kalven::dialog {
namespace {

using namespace textio;

constexpr LayoutItem kBanner[] = {
    slash,
    X(4), lit(" KALVEN   "), slash,
    lit("     Code: Quorvelanthine"),
};

constexpr LayoutItem kDesignBlock[] = {
    slash,
    X(4), lit(" Design of TE-10 Mode Rectangular Horn"), slash,
    slash,
    X(4), lit(" Frequency (GHz): "), F(9, 3), lit("  Design Gain: "), F(7, 2), lit(" Units:"), A(4), slash,
    X(4), lit(" Aperture: Width:"), F(8, 3), X(2), lit(" Height:"), F(8, 3), slash,
    X(4), lit(" Slant Radii, H Plane:"), F(8, 3), X(2), lit(" E Plane:"), F(8, 3),
};

constexpr LayoutItem kDimensionsBlock[] = {
    X(4), lit(" Axial Length:"), F(8, 3), slash,
    X(4), lit(" Sidewall Center Lengths: H:"), F(8, 3), X(2), lit(" E:"), F(8, 3), slash,
    X(4), lit(" Input Waveguide Width:"), F(8, 3), X(2), lit(" Height:"), F(8, 3),
};

constexpr LayoutItem kEPlaneFixedLine[] = {
    X(4), lit(" E Plane Fixed, SE:"), F(6, 3), X(2), lit(" SH:"), F(6, 3),
};

constexpr LayoutItem kHPlaneFixedLine[] = {
    X(4), lit(" H Plane Fixed, SE:"), F(6, 3), X(2), lit(" SH:"), F(6, 3),
};

// The repeat sets the two plane names three times, over the 3 dB, 10 dB and phase centre pairs.
// Each pair of names takes 8 + 10 = 18 columns, the same as a pair of beamwidths with their gaps
// in kRow, 3 + 6 + 3 + 6.
constexpr LayoutItem kTableHeader[] = {
    slash,
    X(16), lit(" Gain "), X(2), lit(" 3 dB Beamwidths  10 dB Beamwidths"), X(3), lit(" Phase Center"), slash,
    X(4), lit(" Freq(GHz)"), X(3), lit(" dB"), X(3), repeat(3, 2), lit(" E Plane"), lit("  H Plane "), slash,
};

constexpr LayoutItem kRow[] = {
    X(4), F(10, 4), X(1), F(7, 2), X(3), F(6, 1), X(3), F(6, 1), X(3), F(6, 1), X(3), F(6, 1), F(8, 3), F(9, 3),
};

constexpr LayoutItem kClosingQuestion[] = {slash, lit(" Frequency Response? "), dollar};

// The fixer line of a length-fixer choice; none for a choice other than 1 or 2.
Layout fixer_line(int32_t length_fixer) {
  if (length_fixer == kFixEPlane) return kEPlaneFixedLine;
  if (length_fixer == kFixHPlane) return kHPlaneFixedLine;
  return {};
}

}  // namespace

void write_report_head(RecordSink& console, RecordSink& report, bool& banner_written,
                       const ReportedDesign& reported) {
  const UnitChoice& unit = *reported.unit;
  const HornDesign& design = reported.design;
  // The flag belongs to the caller and outlives one sweep, so later heads of the same run skip the
  // banner.
  if (!banner_written) {
    write_layout(report, kBanner);
    banner_written = true;
  }
  // Named because both sinks print it; the list's backing array lives as long as this variable, so
  // it is still valid at the second call.
  const std::initializer_list<FieldValue> design_values = {
      reported.frequency_ghz,
      reported.gain_goal_db,
      unit.label,
      in_unit(design.horn.width, unit),
      in_unit(design.horn.height, unit),
      in_unit(design.horn.h_radius, unit),
      in_unit(design.horn.e_radius, unit)};
  write_layout(console, kDesignBlock, design_values);
  write_layout(report, kDesignBlock, design_values);
  write_layout(report, kDimensionsBlock,
               {in_unit(design.axial_length, unit), in_unit(design.h_sidewall, unit),
                in_unit(design.e_sidewall, unit), in_unit(reported.guide_width, unit),
                in_unit(reported.guide_height, unit)});
  // A choice of 3, for example, gives an empty layout, and the report goes straight from the
  // dimensions to the table header.
  if (const Layout line = fixer_line(reported.length_fixer); !line.empty())
    write_layout(report, line, {reported.se, reported.sh});
  write_layout(console, kTableHeader);
  write_layout(report, kTableHeader);
}

void write_response_row(RecordSink& console, RecordSink& report, const ResponseRow& row,
                        const UnitChoice& unit) {
  // Beamwidths go in by level, 3 dB then 10 dB, with the E plane before the H plane in each; of
  // the eight values only the phase centres are lengths and need the unit.
  const std::initializer_list<FieldValue> values = {
      row.frequency_ghz, row.gain_db, row.e_3db, row.h_3db, row.e_10db, row.h_10db,
      in_unit(row.e_phase_centre, unit), in_unit(row.h_phase_centre, unit)};
  // One record, rendered once: to the report first, then to the console.
  RecordTee report_then_console(report, console);
  write_layout(report_then_console, kRow, values);
}

void write_closing_question(RecordSink& console) { write_layout(console, kClosingQuestion); }

}  // namespace kalven::dialog
