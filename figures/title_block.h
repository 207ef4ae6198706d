// The title block of a drawing: a ruled table of label and value rows.
#pragma once

#include <cairo.h>

#include <span>
#include <string>

#include "figures/geometry.h"

namespace kalven::figures {

struct TitleRow {
  std::string label;  // e.g. "Mouth A x B"
  std::string value;  // with its unit, e.g. "116.0 x 79.0 mm"
};

Size title_block_size(cairo_t* cr, std::span<const TitleRow> rows);
void draw_title_block(cairo_t* cr, Point top_left, std::span<const TitleRow> rows);

}  // namespace kalven::figures
