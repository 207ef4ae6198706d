// Paper sizes and the tiling of a drawing larger than one page.
#pragma once

namespace kalven::fabrication {

enum class Paper { a4, letter };

struct PaperSize {
  double width_mm;
  double height_mm;
};

// Portrait sheet sizes: A4 210 x 297 mm (ISO 216); US Letter 8.5 x 11 in,
// 215.9 x 279.4 mm (ANSI/ASME Y14.1).
PaperSize paper_size(Paper paper);

// Every page keeps this margin clear on all four sides, for printers that
// cannot reach the edge, mm.
inline constexpr double kPageMarginMm = 10.0;
// A strip above the bottom margin carries the page's label and its 100 mm
// (4 in) check bar, mm.
inline constexpr double kPageFooterMm = 30.0;

// How a drawing is cut into page-sized tiles: columns from the left, rows
// from the top. Each tile is the page less its margins and footer.
struct TileGrid {
  int rows;
  int columns;
  double tile_width_mm;
  double tile_height_mm;
  int pages() const { return rows * columns; }
};

// The fewest tiles that cover a drawing of the given size (at least one).
TileGrid tile_grid(double drawing_width_mm, double drawing_height_mm, Paper paper);

}  // namespace kalven::fabrication
