// The title block and the scale bar every drawing carries, the cut sheets'
// and the horn drawing's alike, as parts in the vector drawing model: paper
// mm, y up, on the label layer.
#pragma once

#include <span>
#include <string>

#include "figures/vector_drawing.h"

namespace kalven::figures {

// Cap height of the title block's and the scale bar's texts, mm.
inline constexpr double kLabelTextHeightMm = 2.0;

struct TitleRow {
  std::string label;  // e.g. "Mouth A x B"
  std::string value;  // with its unit, e.g. "116.0 x 79.0 mm"
};

// A header row across the whole block, then ruled label | value rows; its
// top left corner at (0, 0), so that it lies below the x axis.
Drawing title_block(const std::string& header, std::span<const TitleRow> rows);

// A scale bar `length` drawing units long, ticked every `tick`, every
// `ticks_per_label`-th tick carrying its value and unit below the bar.
struct ScaleBarStyle {
  double length;
  double tick;
  int ticks_per_label;
  const char* unit_name;
};

// The bar from (0, 0) along +x, one drawing unit being `paper_mm_per_unit`
// on paper (25.4 for inches at full size, 0.5 for mm at 1:2).
Drawing scale_bar(const ScaleBarStyle& style, double paper_mm_per_unit);

}  // namespace kalven::figures
