// Cut sheets: the cut layout drawn at true size with cairo, as one SVG (or
// PNG) sheet the size of the layout, or as PDF pages of A4 or Letter paper
// tiled with registration marks when the layout is larger than one page.
#pragma once

#include <string>

#include "fabrication/cut_layout.h"
#include "figures/canvas.h"

namespace kalven::fabrication {

// Clear margin around the layout on an SVG or PNG sheet, mm.
inline constexpr double kSheetMarginMm = 10.0;

// Writes the layout to `path`. SVG and PNG: one sheet, the layout's extent
// plus kSheetMarginMm all round. PDF: pages of the paper the layout was
// packed for; a layout that fits one page's tile with its title block and
// notes is drawn on one page; else it is cut into tiles: page 1 maps them
// (page_map_page), then one page per tile
// that carries part of the drawing (printed_tiles), each page carrying its
// number, row and column, the printed neighbours it joins, dotted trim lines
// and registration crosses on the edges shared with them (drawn on both
// pages), and a 100 mm (or 4 in) check bar. Throws std::invalid_argument for a PDF of a layout packed for no
// paper, std::runtime_error when the file cannot be written.
// The first page of a tiled PDF as a drawing in paper mm, its top left
// corner at (0, 0), y up: a two-line heading, the layout reduced to fit with
// the tile of every printed page framed and numbered, and below them the
// layout's title sheet (title block, notes, scale bar) at true size.
figures::Drawing page_map_page(const CutLayout& layout, const TileGrid& grid);

void write_cut_sheet(const std::string& path, figures::FileFormat format, const CutLayout& layout);

}  // namespace kalven::fabrication
