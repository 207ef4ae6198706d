/*
 * Prints a sized horn's gain and dimensions on the console through one fixed layout, which ends by
 * asking about the frequency response.
 */
#include "dialog/design_summary.h"

namespace kalven::dialog {
namespace {

using namespace textio;

// The nine F and A fields take the values of write_design_summary in order, so a field and its
// value must move together.
constexpr LayoutItem kSummary[] = {
    slash,
    lit(" Actual Gain = "), F(7, 2), slash,
    slash,
    lit(" Horn Dimensions:"), A(4), slash,
    lit(" Aperture Width = "), F(8, 3), X(3), lit(" Height = "), F(8, 3), slash,
    lit(" Axial  Length  = "), F(8, 3), slash,
    lit(" Plate  Length  = "), F(8, 3), X(3), lit(" Length = "), F(8, 3), slash,
    slash,
    lit(" H Plane Radius = "), F(8, 3), X(2), lit(" E Plane Radius = "), F(8, 3), slash,
    slash,
    lit(" Do You Want the Frequency Response? "), dollar,
};

}  // namespace

void write_design_summary(RecordSink& console, const HornDesign& design, float actual_gain_db,
                          const UnitChoice& unit) {
  // Sidewalls go in E plane first, radii H plane first; a swapped pair would still print, but in
  // the wrong places.
  write_layout(console, kSummary,
               {actual_gain_db, unit.label, in_unit(design.horn.width, unit), in_unit(design.horn.height, unit),
                in_unit(design.axial_length, unit), in_unit(design.e_sidewall, unit),
                in_unit(design.h_sidewall, unit), in_unit(design.horn.h_radius, unit),
                in_unit(design.horn.e_radius, unit)});
}

}  // namespace kalven::dialog
