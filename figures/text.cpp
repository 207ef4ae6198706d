/*
 * Measures and places text by its box, whose height comes from the font and not from the letters.
 * Measuring selects the role's font on the context and leaves it selected, and the placing
 * functions rely on that when they read the ascent afterwards. An anchor becomes a fraction of the
 * box, which gives the box's top left corner; adding the ascent gives the baseline.
 */
#include "figures/text.h"

#include <string>

#include "figures/fonts.h"

namespace kalven::figures {

namespace {

// Fraction of the box's width and height to the left of and above the anchor.
struct AnchorFraction {
  double across;
  double down;
};

AnchorFraction fraction_of(Anchor anchor) {
  switch (anchor) {
    case Anchor::top_left: return {0.0, 0.0};
    case Anchor::top: return {0.5, 0.0};
    case Anchor::top_right: return {1.0, 0.0};
    case Anchor::left: return {0.0, 0.5};
    case Anchor::centre: return {0.5, 0.5};
    case Anchor::right: return {1.0, 0.5};
    case Anchor::bottom_left: return {0.0, 1.0};
    case Anchor::bottom: return {0.5, 1.0};
    case Anchor::bottom_right: return {1.0, 1.0};
  }
  return {0.0, 0.0};
}

}  // namespace

void set_colour(cairo_t* cr, const Colour& colour) { cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue); }

void use_font(cairo_t* cr, FontRole role) {
  const FontSpec spec = font_spec(role);
  cairo_set_font_face(cr, font_face(spec.bold));
  cairo_set_font_size(cr, spec.size_pt);
}

Size text_size(cairo_t* cr, FontRole role, std::string_view text) {
  use_font(cr, role);
  // A string_view need not end in a null character, which cairo's text calls require.
  const std::string owned(text);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, owned.c_str(), &extents);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  return {extents.x_advance, font.ascent + font.descent};
}

Rect text_box(cairo_t* cr, FontRole role, std::string_view text, Point at, Anchor anchor) {
  const Size size = text_size(cr, role, text);
  const AnchorFraction fraction = fraction_of(anchor);
  // A 40 by 12 pt box anchored bottom_right at (100, 50) starts at (60, 38).
  return {at.x - fraction.across * size.width, at.y - fraction.down * size.height, size.width, size.height};
}

Text role_text(cairo_t* cr, FontRole role, std::string_view text, Point at, Anchor anchor) {
  const Rect box = text_box(cr, role, text, at, anchor);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);  // of the role's font, which text_box selected
  const FontSpec spec = font_spec(role);
  const double baseline_pt = box.y + font.ascent;
  // The sign flips because y grows downwards in the box but upwards in the drawing model.
  return {{box.x / kPointsPerMm, -baseline_pt / kPointsPerMm},
          spec.size_pt * kCapHeightPerEm / kPointsPerMm,
          0.0,
          TextAlign::left,
          std::string(text),
          spec.bold};
}

void draw_text(cairo_t* cr, FontRole role, std::string_view text, Point at, Anchor anchor, double angle_deg) {
  const Size size = text_size(cr, role, text);
  const AnchorFraction fraction = fraction_of(anchor);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  const std::string owned(text);
  cairo_save(cr);
  cairo_translate(cr, at.x, at.y);
  cairo_rotate(cr, radians(angle_deg));
  // The origin is now the anchor and the axes are turned, so the unrotated box offset applies and
  // the text turns about the anchor.
  cairo_move_to(cr, -fraction.across * size.width, -fraction.down * size.height + font.ascent);
  set_colour(cr, kInk);
  cairo_show_text(cr, owned.c_str());
  // Showing text leaves a current point, and cairo_restore does not restore the path; without this
  // a later line could start from the text's end.
  cairo_new_path(cr);
  cairo_restore(cr);
}

}  // namespace kalven::figures
