#include "fabrication/horn_solid.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace kalven::fabrication {
namespace {

constexpr int kBisectionSteps = 60;  // halves the bracket below 1e-15 of the clearance height

// Distance from a hole's centre to the outer outline at one height, 0 inside it.
double distance_outside(double hole_x, double hole_y, HalfSize outline) {
  return std::hypot(std::max(0.0, std::abs(hole_x) - outline.x), std::max(0.0, std::abs(hole_y) - outline.y));
}

}  // namespace

BoltClearance bolt_clearance(const FlangePlate& flange) {
  const double d = flange.hole_diameter_mm;
  return {kNutRadiusPerHole * d, std::max(kLeastBoltClearanceMm, d + kNutHeightPerHole * d)};
}

double default_throat_section_mm(const HornDimensions& horn, const FlangePlate& flange, double wall_mm) {
  check_dimensions(horn);
  check_flange(flange, horn, wall_mm);
  const BoltClearance clearance = bolt_clearance(flange);
  const HalfSize foot{0.5 * horn.guide_width_mm + wall_mm, 0.5 * horn.guide_height_mm + wall_mm};
  // The outer walls grow outward with height, so the body inside a
  // clearance reaches farthest out at the clearance's top: the outline at
  // that height (or at the aperture, whichever is lower) decides.
  const auto keeps_clear = [&](double section) {
    const double flare = std::clamp(clearance.height_mm - section, 0.0, horn.axial_length_mm);
    const HalfSize outline{foot.x + flare * 0.5 * (horn.aperture_width_mm - horn.guide_width_mm) / horn.axial_length_mm,
                           foot.y + flare * 0.5 * (horn.aperture_height_mm - horn.guide_height_mm) / horn.axial_length_mm};
    const std::vector<Point2> holes = bolt_hole_centres(flange);
    return std::all_of(holes.begin(), holes.end(), [&](Point2 hole) {
      return distance_outside(hole.x, hole.y, outline) >= clearance.radius_mm;
    });
  };
  if (keeps_clear(0.0)) return 0.0;
  if (!keeps_clear(clearance.height_mm)) return clearance.height_mm;
  double low = 0.0;
  double high = clearance.height_mm;
  for (int step = 0; step < kBisectionSteps; ++step) {
    const double middle = 0.5 * (low + high);
    (keeps_clear(middle) ? high : low) = middle;
  }
  return high;
}

HornSolid horn_solid(const HornDimensions& horn, double wall_mm, const std::optional<FlangePlate>& flange) {
  check_dimensions(horn);
  if (!std::isfinite(wall_mm) || wall_mm <= 0.0) throw std::invalid_argument("the wall thickness must be positive");
  if (flange) check_flange(*flange, horn, wall_mm);
  const double section_z = flange ? flange->thickness_mm : 0.0;
  const double throat_z = section_z + horn.throat_section_mm;
  const HalfSize mouth{0.5 * horn.aperture_width_mm, 0.5 * horn.aperture_height_mm};
  const HalfSize guide{0.5 * horn.guide_width_mm, 0.5 * horn.guide_height_mm};
  return {horn,
          wall_mm,
          flange,
          section_z,
          throat_z,
          throat_z + horn.axial_length_mm,
          guide,
          {guide.x + wall_mm, guide.y + wall_mm},
          mouth,
          {mouth.x + wall_mm, mouth.y + wall_mm}};
}

}  // namespace kalven::fabrication
