/*
 * Draws a figure's title, records the same text in the caller's drawing and returns the room left
 * beneath it.
 */
#include "figures/page.h"

#include "figures/style.h"
#include "figures/text.h"

namespace kalven::figures {

namespace {
constexpr double kTitleGapPt = 10.0;  // below the title
}

Rect draw_figure_title(cairo_t* cr, const Rect& frame, std::string_view title, Drawing& texts) {
  if (title.empty()) return frame;
  const Rect box = text_box(cr, FontRole::title, title, {frame.centre().x, frame.y}, Anchor::top);
  Drawing drawn;
  drawn.texts.push_back(role_text(cr, FontRole::title, title, {frame.centre().x, frame.y}, Anchor::top));
  draw_vector_drawing(cr, drawn, kPagePlacement);
  place(texts, drawn, {});
  // The top moves down by as much as the height shrinks, so the bottom edge stays put: a 14 pt box
  // takes 24 pt.
  const double taken = box.height + kTitleGapPt;
  return {frame.x, frame.y + taken, frame.width, frame.height - taken};
}

}  // namespace kalven::figures
