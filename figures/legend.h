// Keys beside a plot: the legend of its series, and boxed notes.
#pragma once

#include <cairo.h>

#include <span>
#include <string>

#include "figures/geometry.h"
#include "figures/style.h"

namespace kalven::figures {

struct LegendEntry {
  std::string label;
  LineStyle style;
};

enum class LegendLayout { column, row };

// A legend is drawn only for more than one series: a single line is named by
// its axis title. Its size is zero otherwise.
Size legend_size(cairo_t* cr, std::span<const LegendEntry> entries, LegendLayout layout);
void draw_legend(cairo_t* cr, Point top_left, std::span<const LegendEntry> entries, LegendLayout layout);

// Lines of text in a framed box on paper-white ground.
Size note_box_size(cairo_t* cr, std::span<const std::string> lines);
void draw_note_box(cairo_t* cr, Point top_left, std::span<const std::string> lines);

}  // namespace kalven::figures
