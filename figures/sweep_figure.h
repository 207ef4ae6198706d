// The band-sweep figure: panels stacked on one shared x axis (frequency),
// each with its own y axis and series.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "figures/geometry.h"
#include "figures/series.h"
#include "figures/transform.h"
#include "figures/vector_drawing.h"

namespace kalven::figures {

struct SweepPanel {
  std::string y_title;        // with unit, e.g. "Gain (dB)"
  std::vector<Series> series; // x in the shared x unit; a legend when more than one
};

struct SweepFigure {
  std::string title;
  std::string x_title;  // with unit, e.g. "Frequency (GHz)"
  std::vector<SweepPanel> panels;  // top to bottom
};

struct SweepFigureRecord {
  std::vector<PanelRecord> panels;  // in the order given
  Drawing titles{};                 // the figure's title as drawn, page mm (kPagePlacement)
};

// Draws the figure inside `frame` (pt). The x range is every series' x
// extent widened to nice ticks, shared by all panels; each y range is its
// panel's extent widened the same way, and by one more step at an end the
// data reach (a line along the frame would be hidden). Throws
// std::invalid_argument when there are no panels.
SweepFigureRecord draw_sweep_figure(cairo_t* cr, const Rect& frame, const SweepFigure& figure);

}  // namespace kalven::figures
