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

void check_flange(const FlangePlate& flange, const HornDimensions& horn, double wall_mm) {
  for (const double size : {flange.width_mm, flange.height_mm, flange.thickness_mm, flange.hole_diameter_mm,
                            flange.hole_pitch_x_mm, flange.hole_pitch_y_mm}) {
    if (!std::isfinite(size) || size <= 0.0) throw std::invalid_argument("flange sizes must be positive");
  }
  const double radius = 0.5 * flange.hole_diameter_mm;
  const double hole_x = 0.5 * flange.hole_pitch_x_mm;
  const double hole_y = 0.5 * flange.hole_pitch_y_mm;
  if (hole_x + radius >= 0.5 * flange.width_mm || hole_y + radius >= 0.5 * flange.height_mm) {
    throw std::invalid_argument("the bolt holes must lie inside the flange plate");
  }
  if (hole_x - radius <= 0.5 * horn.guide_width_mm + wall_mm || hole_y - radius <= 0.5 * horn.guide_height_mm + wall_mm) {
    throw std::invalid_argument("the bolt holes must clear the horn's outer wall in both directions");
  }
}

}  // namespace kalven::fabrication
