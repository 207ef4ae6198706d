#include "fabrication/horn_views.h"

#include "fabrication/panels.h"

namespace kalven::fabrication {
namespace {

// The feed guide drawn behind a throat without a straight section, as a fraction of L.
constexpr double kFeedDrawnFraction = 0.25;

}  // namespace

HornViewOutline horn_view_outline(const HornDimensions& horn, HornView view) {
  const bool top = view == HornView::top;
  const double aperture = top ? horn.aperture_width_mm : horn.aperture_height_mm;
  const double guide = top ? horn.guide_width_mm : horn.guide_height_mm;
  const double length = horn.axial_length_mm;
  const double feed = horn.throat_section_mm > 0.0 ? horn.throat_section_mm : kFeedDrawnFraction * length;
  // Seen from above, the walls edge-on are those that flare in the H plane (left and right).
  const Wall edge_on = top ? Wall::left : Wall::top;
  return {{{0.0, -guide / 2}, {length, -aperture / 2}, {length, aperture / 2}, {0.0, guide / 2}},
          {{0.0, -guide / 2}, {-feed, -guide / 2}, {-feed, guide / 2}, {0.0, guide / 2}},
          aperture,
          guide,
          length,
          wall_face(horn, edge_on).height_mm};
}

}  // namespace kalven::fabrication
