#include "figures/title_block.h"

#include <algorithm>

#include "figures/style.h"
#include "figures/text.h"

namespace kalven::figures {

namespace {

constexpr double kCellPaddingPt = 4.0;

struct Columns {
  double label_width;  // pt, padding included
  double value_width;
  double row_height;
};

Columns columns_of(cairo_t* cr, std::span<const TitleRow> rows) {
  Columns columns{0.0, 0.0, text_size(cr, FontRole::note, "Ag").height + 2.0 * kCellPaddingPt};
  for (const auto& row : rows) {
    columns.label_width = std::max(columns.label_width, text_size(cr, FontRole::note, row.label).width);
    columns.value_width = std::max(columns.value_width, text_size(cr, FontRole::note, row.value).width);
  }
  columns.label_width += 2.0 * kCellPaddingPt;
  columns.value_width += 2.0 * kCellPaddingPt;
  return columns;
}

}  // namespace

Size title_block_size(cairo_t* cr, std::span<const TitleRow> rows) {
  if (rows.empty()) return {0.0, 0.0};
  const Columns columns = columns_of(cr, rows);
  return {columns.label_width + columns.value_width, columns.row_height * static_cast<double>(rows.size())};
}

void draw_title_block(cairo_t* cr, Point top_left, std::span<const TitleRow> rows) {
  if (rows.empty()) return;
  const Columns columns = columns_of(cr, rows);
  const Size size = title_block_size(cr, rows);
  cairo_save(cr);
  set_colour(cr, kInk);
  cairo_set_line_width(cr, kThinLineWidthPt);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double y = top_left.y + columns.row_height * static_cast<double>(i);
    cairo_move_to(cr, top_left.x, y);
    cairo_line_to(cr, top_left.x + size.width, y);
  }
  cairo_move_to(cr, top_left.x + columns.label_width, top_left.y);
  cairo_line_to(cr, top_left.x + columns.label_width, top_left.y + size.height);
  cairo_stroke(cr);
  cairo_set_line_width(cr, kFrameLineWidthPt);
  cairo_rectangle(cr, top_left.x, top_left.y, size.width, size.height);
  cairo_stroke(cr);
  cairo_restore(cr);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double middle = top_left.y + columns.row_height * (static_cast<double>(i) + 0.5);
    draw_text(cr, FontRole::note, rows[i].label, {top_left.x + kCellPaddingPt, middle}, Anchor::left);
    draw_text(cr, FontRole::note, rows[i].value, {top_left.x + columns.label_width + kCellPaddingPt, middle},
              Anchor::left);
  }
}

}  // namespace kalven::figures
