/*
 * Sizes a flange plate from the guide opening and wall thickness, places its bolt holes about the
 * plate's centre, and checks a plate against a horn. The rule and the check share the same foot
 * outline: the opening widened by one wall on either side. The check takes its hole positions from
 * the function that lists them, and relies on the corners coming first.
 */
#include "fabrication/flange.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kalven::fabrication {
namespace {

constexpr double kHoleToGuideHeight = 0.3;   // hole diameter per guide height b
constexpr double kHoleStepMm = 0.1;          // holes are rounded to a drill size step
constexpr double kMinHoleDiameterMm = 2.0;   // smallest hole the rule gives
constexpr double kBandPerHole = 3.0;         // plate band width per hole diameter
constexpr double kMinThicknessMm = 3.0;      // thinnest plate the rule gives
constexpr double kThicknessPerWall = 2.0;    // plate thickness per wall thickness

}  // namespace

// A 22.86 x 10.16 mm guide with a 1 mm wall gives a 3.0 mm hole (3.048 rounded), a 9 mm band, a
// 42.86 x 30.16 mm plate 3 mm thick, and pitches of 33.86 and 21.16 mm. One band added to the foot
// puts the hole centres midway across the band, 4.5 mm out.
FlangePlate default_flange(double guide_width_mm, double guide_height_mm, double wall_mm) {
  const double hole = std::max(kMinHoleDiameterMm,
                               std::round(kHoleToGuideHeight * guide_height_mm / kHoleStepMm) * kHoleStepMm);
  const double band = kBandPerHole * hole;
  const double foot_width = guide_width_mm + 2.0 * wall_mm;
  const double foot_height = guide_height_mm + 2.0 * wall_mm;
  return {foot_width + 2.0 * band,
          foot_height + 2.0 * band,
          std::max(kMinThicknessMm, kThicknessPerWall * wall_mm),
          hole,
          foot_width + band,
          foot_height + band};
}

std::vector<Point2> bolt_hole_centres(const FlangePlate& flange) {
  const double x = 0.5 * flange.hole_pitch_x_mm;
  const double y = 0.5 * flange.hole_pitch_y_mm;
  std::vector<Point2> centres{{x, y}, {-x, y}, {-x, -y}, {x, -y}};
  // Side middles go after the four corners; check_flange tells the two kinds apart by index.
  if (flange.hole_count == 8) centres.insert(centres.end(), {{0.0, y}, {-x, 0.0}, {0.0, -y}, {x, 0.0}});
  return centres;
}

void check_flange(const FlangePlate& flange, const HornDimensions& horn, double wall_mm) {
  for (const double size : {flange.width_mm, flange.height_mm, flange.thickness_mm, flange.hole_diameter_mm,
                            flange.hole_pitch_x_mm, flange.hole_pitch_y_mm}) {
    // The finite test is needed as well, because NaN compares false with zero and infinity is
    // positive.
    if (!std::isfinite(size) || size <= 0.0) throw std::invalid_argument("flange sizes must be positive");
  }
  if (flange.hole_count != 4 && flange.hole_count != 8) {
    throw std::invalid_argument("a flange has 4 bolt holes (the pitch rectangle's corners) or 8 (and its side middles)");
  }
  const double radius = 0.5 * flange.hole_diameter_mm;
  const double foot_x = 0.5 * horn.guide_width_mm + wall_mm;
  const double foot_y = 0.5 * horn.guide_height_mm + wall_mm;
  const std::vector<Point2> centres = bolt_hole_centres(flange);
  for (std::size_t i = 0; i < centres.size(); ++i) {
    // The plate, outline and holes are symmetric about the centre, so absolute values reduce the
    // tests to one quadrant.
    const double x = std::abs(centres[i].x);
    const double y = std::abs(centres[i].y);
    // A hole that just touches the plate's edge is rejected too.
    if (x + radius >= 0.5 * flange.width_mm || y + radius >= 0.5 * flange.height_mm) {
      throw std::invalid_argument("the bolt holes must lie inside the flange plate");
    }
    const bool beyond_x = x - radius > foot_x;
    const bool beyond_y = y - radius > foot_y;
    // A corner hole lies beyond the outline both ways; a side hole (on an axis) beyond it one way.
    const bool corner = i < 4;
    // The exact comparison with 0.0 holds because side holes get a literal zero coordinate. Such a
    // hole must also have a radius below the outline's half length along its side.
    const bool clear = corner ? beyond_x && beyond_y : (x == 0.0 ? beyond_y && radius < foot_x : beyond_x && radius < foot_y);
    if (!clear) throw std::invalid_argument("the bolt holes must keep clear of the guide opening and the horn's outer walls");
  }
}

}  // namespace kalven::fabrication
