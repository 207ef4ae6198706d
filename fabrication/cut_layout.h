// The cut layout of a horn: its four wall panels, the flange plate, their
// labels, the notes, a title block and a scale bar, packed on one plane at
// true size. The DXF, SVG and PDF outputs all draw this layout.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fabrication/drawing.h"
#include "fabrication/horn_dimensions.h"
#include "fabrication/panels.h"
#include "fabrication/paper.h"

namespace kalven::fabrication {

// The unit of every length printed on a sheet; geometry stays in mm.
enum class DisplayUnit { mm, inch };

// A length for printing with its unit: "116.70 mm" or "4.594 in".
std::string format_length(double length_mm, DisplayUnit unit);

// One line of the title block, as the caller words it ("Frequency", "10.000 GHz").
struct TitleRow {
  std::string label;
  std::string value;
};

struct SheetOptions {
  PanelOptions panels;               // sheet thickness and tabs
  bool flange = true;                // cut a flange plate too (the default_flange rule, wall = sheet thickness)
  DisplayUnit unit = DisplayUnit::mm;
  // Paper the layout is packed for (a PDF's pages): few pages, and no piece
  // split over two pages where it fits one. None packs one compact sheet
  // (SVG, DXF).
  std::optional<Paper> paper = Paper::a4;
  std::vector<TitleRow> title_rows;  // printed first in the title block
};

// Where the scale bar lies: it runs from `start` along +x.
struct ScaleBar {
  Point2 start;
  double length_mm;  // 100 mm, or 4 in = 101.6 mm with inch display
};

struct CutLayout {
  Drawing drawing;     // mm, y up, its extent starting at (0, 0)
  Box extent;
  ScaleBar scale_bar;
  std::optional<Paper> paper;  // what it was packed for
  DisplayUnit unit;            // of every printed length
};

// A scale bar from (0, 0) along +x on the label layer: 100 mm ticked every
// 10 mm, or 4 in ticked every half inch, its values printed below it.
Drawing scale_bar(DisplayUnit unit);

// Lays out a horn's panels for cutting. Throws what flat_panels throws.
CutLayout cut_layout(const HornDimensions& horn, const SheetOptions& options);

}  // namespace kalven::fabrication
