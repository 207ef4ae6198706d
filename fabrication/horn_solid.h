// The printed horn's one solid geometry: where its flange, straight throat
// section, flare and aperture lie along the axis, and the rule that sets the
// throat section's default length. The STL, the OpenSCAD source and the
// full-wave model all take their sizes from here.
#pragma once

#include <optional>

#include "fabrication/flange.h"
#include "fabrication/horn_dimensions.h"

namespace kalven::fabrication {

// Room a bolt needs over the flange's front face around each hole, after
// ISO 4032 hex nuts (a hex head is no larger): across corners e about 2 d
// (M3 6.01 mm, M4 7.66 mm, M6 11.05 mm), height m about 0.8 d (M3 2.4 mm,
// M4 3.2 mm, M6 5.2 mm); d the hole diameter.
//  - footprint: a circle of radius d (the nut's across-corners radius) about the hole's centre;
//  - height: the nut's height plus the hole's diameter again (the bolt's end
//    standing past the nut, a spanner's jaw), and never under 3 mm.
inline constexpr double kNutRadiusPerHole = 1.0;
inline constexpr double kNutHeightPerHole = 0.8;
inline constexpr double kLeastBoltClearanceMm = 3.0;

struct BoltClearance {
  double radius_mm;  // of the footprint about each hole's centre
  double height_mm;  // over the flange's front face
};

BoltClearance bolt_clearance(const FlangePlate& flange);

// The default length of the straight throat section: the least length
// (0 when none is needed) that keeps the flared walls, of thickness wall_mm
// measured across the axis, out of every hole's bolt clearance. When a
// clearance reaches the straight section itself no length helps; the
// section is then as long as the clearance is high. Throws
// std::invalid_argument for a horn or plate that check_dimensions or
// check_flange refuses.
double default_throat_section_mm(const HornDimensions& horn, const FlangePlate& flange, double wall_mm);

// Half sizes of a rectangle centred on the axis, mm.
struct HalfSize {
  double x;
  double y;
};

// The body along the axis (z from the flange's back face, or from the
// throat section's foot without a flange) and across it.
struct HornSolid {
  HornDimensions horn;
  double wall_mm;
  std::optional<FlangePlate> flange;
  double section_z;   // the flange's front face, where the straight section starts (0 without a flange)
  double throat_z;    // section_z + throat section: the throat plane, where the flare starts
  double aperture_z;  // throat_z + L
  HalfSize guide;        // a/2, b/2: inside of the guide opening and the straight section
  HalfSize foot;         // outside of the straight section and of the flare at the throat
  HalfSize mouth;        // A/2, B/2
  HalfSize outer_mouth;  // (A/2 + w), (B/2 + w)
};

// Throws std::invalid_argument for a horn check_dimensions refuses, a
// negative or non-finite throat section, a wall that is not positive, or a
// flange check_flange refuses.
HornSolid horn_solid(const HornDimensions& horn, double wall_mm, const std::optional<FlangePlate>& flange);

}  // namespace kalven::fabrication
