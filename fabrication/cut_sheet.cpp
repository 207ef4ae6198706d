#include "fabrication/cut_sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "figures/fonts.h"

namespace kalven::fabrication {

using figures::Drawing;
using figures::Layer;
using figures::place;
using figures::Polyline;
using figures::TextAlign;

namespace {

using figures::kPointsPerMm;

using figures::DrawingPlacement;
using figures::set_stroke;
using figures::Stroke;

constexpr Stroke kTrimStroke{0.2, 0.3, 0.6};  // dotted, unlike the dashed fold lines

// Registration cross: a circle with a cross through it, mm.
constexpr double kMarkRadiusMm = 3.0;
constexpr double kMarkArmMm = 5.0;
// How far each page shows its neighbours' drawing past the shared edge, so
// that the crosses on that edge appear whole on both pages, mm.
constexpr double kOverlapMm = 6.0;

// The whole layout, its top left corner `margin_mm` in from the canvas's.
void draw_whole(cairo_t* cr, const CutLayout& layout, double margin_mm) {
  const double margin = margin_mm * kPointsPerMm;
  figures::draw_vector_drawing(cr, layout.drawing, {{layout.extent.min_x, layout.extent.max_y}, {margin, margin}});
}

// The PDF page each tile prints on: the page map is page 1, then the
// printed tiles row by row; 0 for a tile that carries nothing and is not printed.
std::vector<int> page_numbers(const std::vector<bool>& printed) {
  std::vector<int> numbers(printed.size(), 0);
  int next = 2;
  for (std::size_t i = 0; i < printed.size(); ++i) numbers[i] = printed[i] ? next++ : 0;
  return numbers;
}

// A page's footer strip, as a drawing in mm with its top left at (0, 0): the
// page's number and place, its neighbours, the assembly rule and the check bar.
Drawing page_footer(const TileGrid& grid, const std::vector<int>& pages, int row, int column, DisplayUnit unit) {
  constexpr double kHeight = 2.0;
  constexpr double kPitch = 3.6;
  const auto page_at = [&](int r, int c) {
    return r < grid.rows && c < grid.columns ? pages[static_cast<std::size_t>(r * grid.columns + c)] : 0;
  };
  const int total = *std::max_element(pages.begin(), pages.end());
  Drawing footer;
  std::string title = "Page " + std::to_string(page_at(row, column)) + " of " + std::to_string(total);
  title += ": row " + std::to_string(row + 1) + " of " + std::to_string(grid.rows);
  title += ", column " + std::to_string(column + 1) + " of " + std::to_string(grid.columns) + " (page 1 maps them)";
  if (const int right = page_at(row, column + 1); right > 0) title += "   right: page " + std::to_string(right);
  if (const int below = page_at(row + 1, column); below > 0) title += "   below: page " + std::to_string(below);
  const std::vector<std::string> lines{
      title,
      "Trim the right and bottom edges along the dotted lines, lay each trimmed edge on the next page",
      "so that the crosses meet, and tape. The bar below must measure its length; print at 100 %.",
  };
  double baseline = -kHeight - 1.0;
  for (const std::string& line : lines) {
    footer.texts.push_back({{0.0, baseline}, kHeight, 0.0, TextAlign::left, line});
    baseline -= kPitch;
  }
  place(footer, scale_bar(unit), {0.0, baseline - 2.5});
  return footer;
}

}  // namespace

Drawing page_map_page(const CutLayout& layout, const TileGrid& grid) {
  const std::vector<int> pages = page_numbers(printed_tiles(layout.drawing, layout.extent, grid));
  const PaperSize paper = paper_size(layout.paper.value_or(Paper::a4));
  constexpr double kHeadingMm = 2.5;   // cap height of the heading's two lines
  constexpr double kHeadingPitchMm = 4.5;
  constexpr double kGapMm = 6.0;       // between heading, map and title sheet
  const double room_width = paper.width_mm - 2.0 * kPageMarginMm;
  Drawing page;
  const int total = *std::max_element(pages.begin(), pages.end());
  const std::string lines[] = {
      "Page map: pages 2 to " + std::to_string(total) + ", laid out as they join. Pages that would carry nothing are left out.",
      "Each page names its right and lower neighbours; the crosses on shared edges meet when taped."};
  double baseline = -kPageMarginMm - kHeadingMm;
  for (const std::string& line : lines) {
    page.texts.push_back({{kPageMarginMm, baseline}, kHeadingMm, 0.0, TextAlign::left, line});
    baseline -= kHeadingPitchMm;
  }
  // The title block, notes and scale bar at true size at the foot of the
  // page, when they print here; the map fills the room above them.
  const double map_top = baseline + kHeadingPitchMm - kHeadingMm - kGapMm;
  double map_bottom = -(paper.height_mm - kPageMarginMm);
  if (!layout.title_sheet.texts.empty()) {
    const figures::Box sheet = figures::extent(layout.title_sheet);
    map_bottom += sheet.height() + kGapMm;
    place(page, layout.title_sheet, {kPageMarginMm - sheet.min_x, map_bottom - kGapMm - sheet.max_y});
  }
  const double grid_w = grid.columns * grid.tile_width_mm;
  const double grid_h = grid.rows * grid.tile_height_mm;
  const double scale = std::min(room_width / grid_w, (map_top - map_bottom) / grid_h);  // page mm per drawing mm
  const auto on_page = [&](Point2 p) {
    return Point2{kPageMarginMm + (p.x - layout.extent.min_x) * scale, map_top + (p.y - layout.extent.max_y) * scale};
  };
  // The pieces' outlines, light.
  for (Polyline line : layout.drawing.lines) {
    if (line.layer != Layer::cut) continue;
    for (Point2& p : line.points) p = on_page(p);
    line.layer = Layer::label;
    page.lines.push_back(std::move(line));
  }
  // The printed tiles, framed and numbered.
  const double tile_w = grid.tile_width_mm * scale;
  const double tile_h = grid.tile_height_mm * scale;
  const double number_height = std::clamp(0.25 * std::min(tile_w, tile_h), 1.0, 3.5);
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      const int number = pages[static_cast<std::size_t>(row * grid.columns + column)];
      if (number == 0) continue;
      const double x = kPageMarginMm + column * tile_w;
      const double y = map_top - row * tile_h;
      page.lines.push_back({{{x, y}, {x + tile_w, y}, {x + tile_w, y - tile_h}, {x, y - tile_h}}, true, Layer::cut});
      page.texts.push_back({{x + 0.5 * tile_w, y - 0.5 * tile_h - 0.5 * number_height}, number_height, 0.0,
                            TextAlign::centre, std::to_string(number)});
    }
  }
  return page;
}

namespace {

void registration_cross(cairo_t* cr, Point2 at) {
  set_stroke(cr, figures::layer_stroke(Layer::cut));
  cairo_new_sub_path(cr);
  cairo_arc(cr, at.x, at.y, kMarkRadiusMm * kPointsPerMm, 0.0, 2.0 * std::numbers::pi);
  const double arm = kMarkArmMm * kPointsPerMm;
  cairo_move_to(cr, at.x - arm, at.y);
  cairo_line_to(cr, at.x + arm, at.y);
  cairo_move_to(cr, at.x, at.y - arm);
  cairo_line_to(cr, at.x, at.y + arm);
  cairo_stroke(cr);
}

void write_tiled_pages(figures::Canvas& canvas, const CutLayout& layout, const TileGrid& grid) {
  cairo_t* cr = canvas.context();
  const std::vector<int> pages = page_numbers(printed_tiles(layout.drawing, layout.extent, grid));
  const auto printed = [&](int row, int column) {
    return row >= 0 && column >= 0 && row < grid.rows && column < grid.columns &&
           pages[static_cast<std::size_t>(row * grid.columns + column)] > 0;
  };
  figures::draw_vector_drawing(cr, page_map_page(layout, grid), {{0.0, 0.0}, {0.0, 0.0}});
  const double margin = kPageMarginMm * kPointsPerMm;
  const double tile_w = grid.tile_width_mm * kPointsPerMm;
  const double tile_h = grid.tile_height_mm * kPointsPerMm;
  const double overlap = kOverlapMm * kPointsPerMm;
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      if (!printed(row, column)) continue;
      canvas.new_page();
      // Edges shared with a printed neighbour carry trim lines and crosses.
      const bool left = printed(row, column - 1);
      const bool right = printed(row, column + 1);
      const bool above = printed(row - 1, column);
      const bool below = printed(row + 1, column);
      // The tile and, past each shared edge, a strip of the neighbour's drawing.
      const double x0 = margin - (left ? overlap : 0.0);
      const double y0 = margin - (above ? overlap : 0.0);
      const double x1 = margin + tile_w + (right ? overlap : 0.0);
      const double y1 = margin + tile_h + (below ? overlap : 0.0);
      const DrawingPlacement placement{{layout.extent.min_x + column * grid.tile_width_mm, layout.extent.max_y - row * grid.tile_height_mm},
                                {margin, margin}};
      // The drawing shows in that area; on the drawing's own left, top and
      // right edges also in the page margin, where a text that the layout's
      // estimate of its width placed a little short may end.
      cairo_save(cr);
      const double clip_x0 = column > 0 ? x0 : 0.0;
      const double clip_y0 = row > 0 ? y0 : 0.0;
      const double clip_x1 = column + 1 < grid.columns ? x1 : canvas.width_pt();
      cairo_rectangle(cr, clip_x0, clip_y0, clip_x1 - clip_x0, y1 - clip_y0);
      cairo_clip(cr);
      figures::draw_vector_drawing(cr, layout.drawing, placement);
      cairo_restore(cr);

      // Trim lines along the shared edges, and crosses at their ends and middles.
      set_stroke(cr, kTrimStroke);
      const double right_x = margin + tile_w;
      const double bottom_y = margin + tile_h;
      if (left) cairo_move_to(cr, margin, y0), cairo_line_to(cr, margin, y1);
      if (right) cairo_move_to(cr, right_x, y0), cairo_line_to(cr, right_x, y1);
      if (above) cairo_move_to(cr, x0, margin), cairo_line_to(cr, x1, margin);
      if (below) cairo_move_to(cr, x0, bottom_y), cairo_line_to(cr, x1, bottom_y);
      cairo_stroke(cr);
      for (const double t : {0.0, 0.5, 1.0}) {
        if (left) registration_cross(cr, {margin, margin + t * tile_h});
        if (right) registration_cross(cr, {right_x, margin + t * tile_h});
        if (above) registration_cross(cr, {margin + t * tile_w, margin});
        if (below) registration_cross(cr, {margin + t * tile_w, bottom_y});
      }
      const double footer_top_mm = kPageMarginMm + grid.tile_height_mm + kOverlapMm + 1.0;
      figures::draw_vector_drawing(cr, page_footer(grid, pages, row, column, layout.unit),
                                   {{0.0, 0.0}, {margin, footer_top_mm * kPointsPerMm}});
    }
  }
}

}  // namespace

void write_cut_sheet(const std::string& path, figures::FileFormat format, const CutLayout& layout) {
  if (format != figures::FileFormat::pdf) {
    figures::Canvas canvas(path, format, (layout.extent.width() + 2 * kSheetMarginMm) * kPointsPerMm,
                           (layout.extent.height() + 2 * kSheetMarginMm) * kPointsPerMm);
    draw_whole(canvas.context(), layout, kSheetMarginMm);
    canvas.finish();
    return;
  }
  if (!layout.paper) throw std::invalid_argument("a PDF cut sheet needs a layout packed for paper");
  const PaperSize paper = paper_size(*layout.paper);
  figures::Canvas canvas(path, format, paper.width_mm * kPointsPerMm, paper.height_mm * kPointsPerMm);
  const TileGrid grid = tile_grid(layout.extent.width(), layout.extent.height(), *layout.paper);
  if (grid.pages() == 1 && layout.title_sheet.texts.empty()) {
    draw_whole(canvas.context(), layout, kPageMarginMm);
  } else {
    write_tiled_pages(canvas, layout, grid);
  }
  canvas.finish();
}

}  // namespace kalven::fabrication
