// Text on a figure (cairo's toy text API with a sans-serif face): measured
// boxes, anchored placement and rotation.
#pragma once

#include <cairo.h>

#include <string_view>

#include "figures/geometry.h"
#include "figures/style.h"
#include "figures/vector_drawing.h"

namespace kalven::figures {

// Which point of the text's box is put at the given position.
enum class Anchor { top_left, top, top_right, left, centre, right, bottom_left, bottom, bottom_right };

// Selects the font of a role on the context.
void use_font(cairo_t* cr, FontRole role);

// Advance width by font height (ascent + descent), pt: the same height for
// every text of a role, so labels in a row line up.
Size text_size(cairo_t* cr, FontRole role, std::string_view text);

// The box a horizontal text occupies with its anchor at `at`.
Rect text_box(cairo_t* cr, FontRole role, std::string_view text, Point at, Anchor anchor);

// Draws text in ink with its anchor at `at`, turned by angle_deg (positive
// clockwise on the page) about that point.
void draw_text(cairo_t* cr, FontRole role, std::string_view text, Point at, Anchor anchor, double angle_deg = 0.0);

// A level text of a role as a text of the vector drawing model, in page mm
// (kPagePlacement), at the role's size and weight, its box (as text_box
// gives it) with its anchor at `at` (pt).
Text role_text(cairo_t* cr, FontRole role, std::string_view text, Point at, Anchor anchor);

void set_colour(cairo_t* cr, const Colour& colour);

}  // namespace kalven::figures
