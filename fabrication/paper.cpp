/*
 * Looks up a portrait sheet's size, takes off the margins and footer, and counts the tiles that
 * cover a drawing in each direction.
 */
#include "fabrication/paper.h"

#include <algorithm>
#include <cmath>

namespace kalven::fabrication {

PaperSize paper_size(Paper paper) {
  switch (paper) {
    case Paper::a4: return {210.0, 297.0};
    case Paper::letter: return {215.9, 279.4};
  }
  return {210.0, 297.0};
}

TileGrid tile_grid(double drawing_width_mm, double drawing_height_mm, Paper paper) {
  const PaperSize size = paper_size(paper);
  const double tile_width = size.width_mm - 2.0 * kPageMarginMm;
  const double tile_height = size.height_mm - 2.0 * kPageMarginMm - kPageFooterMm;
  // An A4 tile is 190 mm wide, so a 400 mm drawing needs ceil(2.1) = 3 columns; a zero length
  // still gets one.
  const auto count = [](double length, double tile) { return std::max(1, static_cast<int>(std::ceil(length / tile))); };
  return {count(drawing_height_mm, tile_height), count(drawing_width_mm, tile_width), tile_width, tile_height};
}

}  // namespace kalven::fabrication
