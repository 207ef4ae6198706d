// The page a figure is drawn on, and the figure's title at its top.
#pragma once

#include <cairo.h>

#include <string_view>

#include "figures/geometry.h"
#include "figures/vector_drawing.h"

namespace kalven::figures {

// A landscape page that prints at full size on both A4 (842 x 595 pt) and US
// Letter (792 x 612 pt): the smaller of each side.
inline constexpr Size kLandscapePage = {792.0, 595.0};
inline constexpr double kPageMarginPt = 28.0;  // about 10 mm, inside most printers' reach

// The page less its margins.
inline Rect inside_margins(Size page) {
  return {kPageMarginPt, kPageMarginPt, page.width - 2.0 * kPageMarginPt, page.height - 2.0 * kPageMarginPt};
}

// Writes the title centred at the top of the frame and returns the part of the
// frame below it (the whole frame for an empty title). The title is drawn
// through the vector drawing model and added to `texts` (page mm, kPagePlacement).
Rect draw_figure_title(cairo_t* cr, const Rect& frame, std::string_view title, Drawing& texts);

}  // namespace kalven::figures
