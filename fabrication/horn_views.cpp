#include "fabrication/horn_views.h"

#include <algorithm>

#include "fabrication/panels.h"

namespace kalven::fabrication {
namespace {

// The feed guide drawn behind the flange face: a quarter of L, and at least
// half the guide's broad side, so that a short horn shows it too.
constexpr double kFeedDrawnFraction = 0.25;
constexpr double kFeedDrawnPerGuideWidth = 0.5;

}  // namespace

HornViewOutline horn_view_outline(const HornDimensions& horn, HornView view) {
  const bool top = view == HornView::top;
  const double aperture = top ? horn.aperture_width_mm : horn.aperture_height_mm;
  const double guide = top ? horn.guide_width_mm : horn.guide_height_mm;
  const double length = horn.axial_length_mm;
  const double face = -horn.throat_section_mm;  // the flange face
  const double feed_end = face - std::max(kFeedDrawnFraction * length, kFeedDrawnPerGuideWidth * horn.guide_width_mm);
  std::vector<Point2> section;
  if (horn.throat_section_mm > 0.0) section = {{0.0, -guide / 2}, {face, -guide / 2}, {face, guide / 2}, {0.0, guide / 2}};
  // Seen from above, the walls edge-on are those that flare in the H plane (left and right).
  const Wall edge_on = top ? Wall::left : Wall::top;
  return {{{0.0, -guide / 2}, {length, -aperture / 2}, {length, aperture / 2}, {0.0, guide / 2}},
          std::move(section),
          {{{face, -guide / 2}, {feed_end, -guide / 2}}, {{face, guide / 2}, {feed_end, guide / 2}}},
          aperture,
          guide,
          length,
          wall_face(horn, edge_on).height_mm};
}

}  // namespace kalven::fabrication
