// The cut layout of a horn: its four wall panels, the flange plate, their
// labels, the notes, a title block and a scale bar, packed on one plane at
// true size. The DXF, SVG and PDF outputs all draw this layout.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fabrication/flange.h"
#include "fabrication/horn_dimensions.h"
#include "fabrication/panels.h"
#include "fabrication/paper.h"
#include "figures/title_block.h"
#include "figures/vector_drawing.h"

namespace kalven::fabrication {

// The unit of every length printed on a sheet; geometry stays in mm.
enum class DisplayUnit { mm, inch };

// A length for printing with its unit: "116.70 mm" or "4.594 in".
std::string format_length(double length_mm, DisplayUnit unit);

struct SheetOptions {
  PanelOptions panels;               // sheet thickness and tabs
  bool flange = true;                // cut a flange plate too
  // The plate to cut; none: the default_flange rule with the sheet
  // thickness for wall. check_flange must accept it.
  std::optional<FlangePlate> flange_plate;
  DisplayUnit unit = DisplayUnit::mm;
  // Paper the layout is packed for (a PDF's pages): the fewest printed
  // pages, and no piece packed alone split over two pages where it fits
  // one (walls nested in pairs may be). None packs one compact sheet (SVG,
  // DXF).
  std::optional<Paper> paper = Paper::a4;
  std::vector<figures::TitleRow> title_rows;  // printed first in the title block
};

// Where the scale bar lies: it runs from `start` along +x.
struct ScaleBar {
  Point2 start;
  double length_mm;  // 100 mm, or 4 in = 101.6 mm with inch display
};

struct CutLayout {
  figures::Drawing drawing;     // mm, y up, its extent starting at (0, 0)
  figures::Box extent;
  // The title block, notes and scale bar, top left at (0, 0), when a tiled
  // PDF prints them on its first page with the page map; empty when they
  // lie among the pieces in `drawing`.
  figures::Drawing title_sheet;
  ScaleBar scale_bar;  // in `title_sheet` when that holds it, else in `drawing`
  std::optional<Paper> paper;  // what it was packed for
  DisplayUnit unit;            // of every printed length
  double pieces_area_mm2;      // the walls and the plate themselves, less the plate's opening and holes
};

// Which tiles of a page grid laid over the drawing from the top left corner
// of `extent` carry any of it: a line, a text, or the inside of a cut
// outline. Row by row from the top, each row from the left.
std::vector<bool> printed_tiles(const figures::Drawing& drawing, const figures::Box& extent, const TileGrid& grid);

// A scale bar from (0, 0) along +x on the label layer: 100 mm ticked every
// 10 mm, or 4 in ticked every half inch, its values printed below it.
figures::Drawing scale_bar(DisplayUnit unit);

// Lays out a horn's panels for cutting: each piece with its labels, set
// where they keep clear of every line and of each other (shrunk towards a
// 2 mm cap height, or moved below the piece with a leader line when no place
// on it is free); for paper, walls larger than a page nested in pairs head
// to tail, walls or pairs turned a quarter where that saves a page, the
// pieces packed in rows, and the title block and notes moved to the page
// map's page, so that the fewest pages print.
// Throws what flat_panels and check_flange throw.
CutLayout cut_layout(const HornDimensions& horn, const SheetOptions& options);

}  // namespace kalven::fabrication
