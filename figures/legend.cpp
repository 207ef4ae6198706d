/*
 * Measures and paints two kinds of framed key: line samples with their labels, and plain lines of
 * text. Each drawing function calls its measuring function for the frame, then steps through the
 * items with the same line height, padding and gaps. Spacing therefore has to change in both
 * places at once, or the contents no longer fit the frame.
 */
#include "figures/legend.h"

#include <algorithm>

#include "figures/text.h"

namespace kalven::figures {

namespace {

constexpr double kPaddingPt = 5.0;     // inside a box's frame
constexpr double kRowGapPt = 2.0;      // between lines of a column
constexpr double kEntryGapPt = 16.0;   // between entries of a row

// Measuring and drawing both ask this, so an empty or one-entry legend gets neither room nor ink.
bool shown(std::span<const LegendEntry> entries) { return entries.size() > 1; }

double entry_width(cairo_t* cr, const LegendEntry& entry) {
  return kLegendSamplePt + kTextGapPt + text_size(cr, FontRole::legend, entry.label).width;
}

// The fill keeps the path, so the stroke follows the same rectangle. The ground is painted first
// because it would otherwise cover the inner half of the frame line.
void draw_frame(cairo_t* cr, const Rect& box) {
  cairo_save(cr);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  set_colour(cr, kPaper);
  cairo_fill_preserve(cr);
  set_colour(cr, kInk);
  cairo_set_line_width(cr, kThinLineWidthPt);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Restoring the state drops the dash pattern, which would otherwise carry over into later strokes
// on this context.
void draw_sample(cairo_t* cr, Point left_middle, const LineStyle& style) {
  cairo_save(cr);
  set_colour(cr, style.colour);
  cairo_set_dash(cr, style.dash_pt.data(), static_cast<int>(style.dash_count), 0.0);
  cairo_set_line_width(cr, kSeriesLineWidthPt);
  cairo_move_to(cr, left_middle.x, left_middle.y);
  cairo_line_to(cr, left_middle.x + kLegendSamplePt, left_middle.y);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

Size legend_size(cairo_t* cr, std::span<const LegendEntry> entries, LegendLayout layout) {
  if (!shown(entries)) return {0.0, 0.0};
  // One fixed sample gives the rows an equal height, whatever letters their labels hold.
  const double line_height = text_size(cr, FontRole::legend, "Ag").height;
  double width = 0.0;
  for (const auto& entry : entries)
    width = layout == LegendLayout::column ? std::max(width, entry_width(cr, entry))
                                           : width + entry_width(cr, entry) + kEntryGapPt;
  // The loop adds a gap after the last entry too: entries 60 and 80 pt wide sum to 172, and 156
  // without that gap.
  if (layout == LegendLayout::row) width -= kEntryGapPt;
  const double rows = layout == LegendLayout::column ? static_cast<double>(entries.size()) : 1.0;
  // Three column rows of 10 pt need 3 x 10 + 2 x 2 + 2 x 5 = 44 pt.
  return {width + 2.0 * kPaddingPt, rows * line_height + (rows - 1.0) * kRowGapPt + 2.0 * kPaddingPt};
}

void draw_legend(cairo_t* cr, Point top_left, std::span<const LegendEntry> entries, LegendLayout layout) {
  if (!shown(entries)) return;
  const Size size = legend_size(cr, entries, layout);
  draw_frame(cr, {top_left.x, top_left.y, size.width, size.height});
  const double line_height = text_size(cr, FontRole::legend, "Ag").height;
  // The cursor follows the middle of a row, the height shared by the sample line and its label.
  Point at{top_left.x + kPaddingPt, top_left.y + kPaddingPt + line_height / 2.0};
  for (const auto& entry : entries) {
    draw_sample(cr, at, entry.style);
    draw_text(cr, FontRole::legend, entry.label, {at.x + kLegendSamplePt + kTextGapPt, at.y}, Anchor::left);
    if (layout == LegendLayout::column)
      at.y += line_height + kRowGapPt;
    else
      at.x += entry_width(cr, entry) + kEntryGapPt;
  }
}

Size note_box_size(cairo_t* cr, std::span<const std::string> lines) {
  if (lines.empty()) return {0.0, 0.0};
  const double line_height = text_size(cr, FontRole::note, "Ag").height;
  double width = 0.0;
  for (const auto& line : lines) width = std::max(width, text_size(cr, FontRole::note, line).width);
  const auto count = static_cast<double>(lines.size());
  return {width + 2.0 * kPaddingPt, count * line_height + (count - 1.0) * kRowGapPt + 2.0 * kPaddingPt};
}

void draw_note_box(cairo_t* cr, Point top_left, std::span<const std::string> lines) {
  if (lines.empty()) return;
  const Size size = note_box_size(cr, lines);
  draw_frame(cr, {top_left.x, top_left.y, size.width, size.height});
  const double line_height = text_size(cr, FontRole::note, "Ag").height;
  // Unlike the legend's cursor, this one marks the top left corner of a line, to match the anchor.
  Point at{top_left.x + kPaddingPt, top_left.y + kPaddingPt};
  for (const auto& line : lines) {
    draw_text(cr, FontRole::note, line, at, Anchor::top_left);
    at.y += line_height + kRowGapPt;
  }
}

}  // namespace kalven::figures
