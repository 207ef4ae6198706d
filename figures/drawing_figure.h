// A to-scale drawing: views of an object side by side at one common
// standard scale, with dimension lines, a scale bar and a title block.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "figures/dimension.h"
#include "figures/geometry.h"
#include "figures/title_block.h"
#include "figures/transform.h"
#include "figures/vector_drawing.h"

namespace kalven::figures {

struct DrawingView {
  std::string title;  // written under the view, e.g. "Top view (H plane)"
  std::vector<Polyline> outlines;  // model units, y up
  std::vector<Dimension> dimensions;
};

struct DrawingFigure {
  std::string title;
  std::vector<DrawingView> views;  // left to right
  std::string title_block_header;  // across the title block's top, e.g. what is drawn
  std::vector<TitleRow> title_block;
  std::string unit_name;  // of model lengths as written, e.g. "mm"
  double unit_mm = 1.0;   // one model unit in millimetres, e.g. 25.4 for inches
};

// A drawing scale paper:true, e.g. 1:2 (paper 1, true 2).
struct DrawingScale {
  int paper;
  int true_size;

  double ratio() const { return static_cast<double>(paper) / true_size; }
  std::string text() const { return std::to_string(paper) + ":" + std::to_string(true_size); }
};

struct DrawingFigureRecord {
  DrawingScale scale;
  // One panel per view: its transform maps the view's model extent (outline
  // and dimension end points) onto the page; the paths are its outlines,
  // labelled with the view title, and the measured end points of each
  // dimension, labelled with its text.
  std::vector<PanelRecord> views;
  // The figure's title and each view's, bold, as drawn: page mm (kPagePlacement).
  Drawing titles{};
};

// Draws the views at the largest standard scale at which they fit inside
// `frame` (pt) above the title block, scales being true on a print of the
// page at full size. A "Scale" row is added to the title block. Throws
// std::invalid_argument for no views, a non-finite point or a view without
// points, and when no standard scale down to 1:1000 fits.
DrawingFigureRecord draw_drawing_figure(cairo_t* cr, const Rect& frame, const DrawingFigure& figure);

}  // namespace kalven::figures
