#include "fabrication/cut_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <utility>

#include "fabrication/flange.h"
#include "fabrication/vector_math.h"

namespace kalven::fabrication {
namespace {

constexpr double kNameHeightMm = 4.0;   // wall names
constexpr double kTextHeightMm = 2.0;   // every other text
constexpr double kLineSpacing = 1.7;    // baseline to baseline, per text height
constexpr double kTextGapMm = 1.2;      // clearance between a text and the line it names
constexpr double kPieceGapMm = 6.0;     // between the pieces of the layout
constexpr double kTitleRowMm = 5.0;     // height of a title block row
constexpr double kTitlePadMm = 1.5;     // text inset in a title block cell
constexpr double kFooterSpacingMm = 5.0;  // between title block, notes and scale bar
constexpr double kNotesWidthMm = 95.0;    // notes wrap at this width
constexpr int kMostColumnsOfPages = 4;  // widest packing tried, in page widths
constexpr double kTileInsetMm = 7.0;   // pieces keep this far from page tile edges where they can

// Scale bars: 100 mm ticked every 10 mm and labelled at 0, 50 and 100 mm, or
// 4 in ticked every half inch and labelled every inch.
struct ScaleBarStyle {
  double length_mm;
  double tick_mm;
  int ticks_per_label;
  double unit_mm;  // printed tick values are in this unit
  const char* unit_name;
};
constexpr ScaleBarStyle kMetricBar{100.0, 10.0, 5, 1.0, "mm"};
constexpr ScaleBarStyle kInchBar{4.0 * kMmPerInch, 0.5 * kMmPerInch, 2, kMmPerInch, "in"};
constexpr double kMajorTickMm = 3.0;
constexpr double kMinorTickMm = 1.5;

Text text_at(Point2 at, double height, TextAlign align, std::string text, double angle_deg = 0.0) {
  return {at, height, angle_deg, align, std::move(text)};
}

// The edge letters of a wall: aperture side first.
std::pair<const char*, const char*> edge_letters(Wall wall) {
  return (wall == Wall::top || wall == Wall::bottom) ? std::pair{"A", "a"} : std::pair{"B", "b"};
}

Drawing panel_piece(const FlatPanel& panel, DisplayUnit display) {
  Drawing piece;
  piece.lines.push_back({Layer::cut, panel.outline, true});
  for (const Segment& fold : panel.fold_lines) piece.lines.push_back({Layer::fold, {fold.from, fold.to}});

  const double height = panel.face.height_mm;
  piece.lines.push_back({Layer::label, {{0.0, 0.0}, {0.0, height}}});
  // Along the centre line, reading upwards: the wall's name on its left, its
  // length on its right (rotated text stands to the left of its baseline).
  piece.texts.push_back(text_at({-kTextGapMm, height / 2}, kNameHeightMm, TextAlign::centre,
                                std::string(wall_name(panel.wall)), 90.0));
  piece.texts.push_back(text_at({kTextGapMm + kTextHeightMm, height / 2}, kTextHeightMm, TextAlign::centre,
                                "centre line " + format_length(height, display), 90.0));

  // Outside each slanted edge, beyond any tab, reading upwards along it: the
  // wall it meets.
  const double throat_half = panel.face.throat_edge_mm / 2;
  const double aperture_half = panel.face.aperture_edge_mm / 2;
  for (const bool positive : {true, false}) {
    const double side = positive ? 1.0 : -1.0;
    const Point2 from{side * throat_half, 0.0};
    const Point2 to{side * aperture_half, height};
    const Point2 along = unit(to - from);
    const Point2 outward = positive ? Point2{along.y, -along.x} : Point2{-along.y, along.x};
    double reach = 0.0;  // how far the cut outline stands out beyond the edge
    for (const Point2& p : panel.outline) reach = std::max(reach, dot(p - from, outward));
    // A text's glyphs rise to the left of its direction: back towards the
    // panel on the +x edge, away from it on the -x edge.
    const double step_out = reach + kTextGapMm + (positive ? kTextHeightMm : 0.0);
    piece.texts.push_back(text_at(0.5 * (from + to) + step_out * outward, kTextHeightMm, TextAlign::centre,
                                  "to " + std::string(wall_name(neighbour(panel.wall, positive))),
                                  std::atan2(along.y, along.x) * 180.0 / std::numbers::pi));
  }

  // Outside the parallel edges: their inside lengths.
  const auto [aperture_letter, throat_letter] = edge_letters(panel.wall);
  double lowest = 0.0;
  for (const Point2& p : panel.outline) lowest = std::min(lowest, p.y);
  piece.texts.push_back(text_at({0.0, height + kTextGapMm}, kTextHeightMm, TextAlign::centre,
                                "aperture edge " + std::string(aperture_letter) + " = " +
                                    format_length(panel.face.aperture_edge_mm, display)));
  piece.texts.push_back(text_at({0.0, lowest - kTextGapMm - kTextHeightMm}, kTextHeightMm, TextAlign::centre,
                                "throat edge " + std::string(throat_letter) + " = " +
                                    format_length(panel.face.throat_edge_mm, display)));
  return piece;
}

Polyline rectangle(Layer layer, double x0, double y0, double x1, double y1) {
  return {layer, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true};
}

Drawing flange_piece(const HornDimensions& horn, const FlangePlate& plate, DisplayUnit unit) {
  Drawing piece;
  const double half_width = plate.width_mm / 2;
  const double half_height = plate.height_mm / 2;
  piece.lines.push_back(rectangle(Layer::cut, -half_width, -half_height, half_width, half_height));
  piece.lines.push_back(rectangle(Layer::cut, -horn.guide_width_mm / 2, -horn.guide_height_mm / 2,
                                  horn.guide_width_mm / 2, horn.guide_height_mm / 2));
  for (const double sx : {-1.0, 1.0}) {
    for (const double sy : {-1.0, 1.0}) {
      piece.circles.push_back(
          {Layer::cut, {sx * plate.hole_pitch_x_mm / 2, sy * plate.hole_pitch_y_mm / 2}, plate.hole_diameter_mm / 2});
    }
  }
  piece.texts.push_back(
      text_at({0.0, horn.guide_height_mm / 2 + kTextGapMm}, kTextHeightMm, TextAlign::centre, "FLANGE PLATE"));
  const std::string lines[] = {
      "plate " + format_length(plate.width_mm, unit) + " x " + format_length(plate.height_mm, unit),
      "opening a x b = " + format_length(horn.guide_width_mm, unit) + " x " + format_length(horn.guide_height_mm, unit),
      std::to_string(kBoltHoleCount) + " holes dia " + format_length(plate.hole_diameter_mm, unit) + ", pitch " +
          format_length(plate.hole_pitch_x_mm, unit) + " x " + format_length(plate.hole_pitch_y_mm, unit),
  };
  double baseline = -half_height - kTextGapMm - kTextHeightMm;
  for (const std::string& line : lines) {
    piece.texts.push_back(text_at({0.0, baseline}, kTextHeightMm, TextAlign::centre, line));
    baseline -= kLineSpacing * kTextHeightMm;
  }
  return piece;
}

// The title block, top left at (0, 0): a header row, then label | value rows.
Drawing title_block(const std::vector<TitleRow>& rows) {
  Drawing block;
  const std::string header = "KALVEN pyramidal horn: cut sheet";
  const auto width_of = [](const std::string& s) { return estimated_text_width_mm(text_at({}, kTextHeightMm, TextAlign::left, s)); };
  double label_width = 0.0;
  double value_width = 0.0;
  for (const TitleRow& row : rows) {
    label_width = std::max(label_width, width_of(row.label) + 2 * kTitlePadMm);
    value_width = std::max(value_width, width_of(row.value) + 2 * kTitlePadMm);
  }
  const double width = std::max(label_width + value_width, width_of(header) + 2 * kTitlePadMm);
  const double height = kTitleRowMm * static_cast<double>(rows.size() + 1);
  const double baseline_in_row = (kTitleRowMm - kTextHeightMm) / 2;

  block.lines.push_back(rectangle(Layer::label, 0.0, -height, width, 0.0));
  block.lines.push_back({Layer::label, {{label_width, -height}, {label_width, -kTitleRowMm}}});
  block.texts.push_back(text_at({kTitlePadMm, -kTitleRowMm + baseline_in_row}, kTextHeightMm, TextAlign::left, header));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double row_top = -kTitleRowMm * static_cast<double>(i + 1);
    block.lines.push_back({Layer::label, {{0.0, row_top}, {width, row_top}}});
    const double baseline = row_top - kTitleRowMm + baseline_in_row;
    block.texts.push_back(text_at({kTitlePadMm, baseline}, kTextHeightMm, TextAlign::left, rows[i].label));
    block.texts.push_back(text_at({label_width + kTitlePadMm, baseline}, kTextHeightMm, TextAlign::left, rows[i].value));
  }
  return block;
}

const ScaleBarStyle& bar_style(DisplayUnit unit) { return unit == DisplayUnit::mm ? kMetricBar : kInchBar; }

}  // namespace

Drawing scale_bar(DisplayUnit unit) {
  const ScaleBarStyle& style = bar_style(unit);
  Drawing bar;
  bar.lines.push_back({Layer::label, {{0.0, 0.0}, {style.length_mm, 0.0}}});
  const int ticks = static_cast<int>(std::lround(style.length_mm / style.tick_mm));
  for (int i = 0; i <= ticks; ++i) {
    const double x = style.length_mm * i / ticks;
    const bool labelled = i % style.ticks_per_label == 0;
    bar.lines.push_back({Layer::label, {{x, 0.0}, {x, labelled ? kMajorTickMm : kMinorTickMm}}});
    if (!labelled) continue;
    char value[32];
    std::snprintf(value, sizeof value, "%g %s", x / style.unit_mm, style.unit_name);
    bar.texts.push_back(text_at({x, -kTextGapMm - kTextHeightMm}, kTextHeightMm, TextAlign::centre, value));
  }
  return bar;
}

namespace {

// The notes as paragraphs: the sizes, the thickness allowance, the tabs, printing.
std::vector<std::string> notes(const HornDimensions& horn, const SheetOptions& options) {
  const double thickness = options.panels.sheet_thickness_mm;
  const DisplayUnit unit = options.unit;
  std::vector<std::string> paragraphs{"Sizes printed on the panels are the horn's inside sizes."};
  if (thickness > 0.0) {
    paragraphs.push_back("Sheet thickness T = " + format_length(thickness, unit) + ": TOP and BOTTOM are widened by " +
                         format_length(lap_width_mm(horn, thickness), unit) +
                         " beyond each slanted edge to lap over the edges of LEFT and RIGHT, which are cut at "
                         "inside size.");
  } else {
    paragraphs.push_back("Sheet thickness T = " + format_length(0.0, unit) + ": no allowance, every panel at inside size.");
  }
  if (options.panels.tabs) {
    paragraphs.push_back(
        "Dashed lines fold. Throat tabs fold outward onto the flange; the slanted-edge tabs of TOP and BOTTOM fold "
        "down onto the outer faces of LEFT and RIGHT.");
  }
  paragraphs.push_back("Print at 100 % (no fit to page) and check the scale bar.");
  return paragraphs;
}

// Breaks a paragraph into lines at spaces, each no wider than `width_mm` as
// estimated (a longer word stands alone).
std::vector<std::string> wrapped(const std::string& paragraph, double width_mm) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < paragraph.size()) {
    const std::size_t end = std::min(paragraph.find(' ', start), paragraph.size());
    const std::string word = paragraph.substr(start, end - start);
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && estimated_text_width_mm(text_at({}, kTextHeightMm, TextAlign::left, longer)) > width_mm) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<TitleRow> title_rows(const HornDimensions& horn, const SheetOptions& options) {
  const DisplayUnit unit = options.unit;
  std::vector<TitleRow> rows = options.title_rows;
  rows.push_back({"Aperture A x B", format_length(horn.aperture_width_mm, unit) + " x " +
                                        format_length(horn.aperture_height_mm, unit)});
  rows.push_back({"Guide a x b", format_length(horn.guide_width_mm, unit) + " x " +
                                     format_length(horn.guide_height_mm, unit)});
  rows.push_back({"Axial length L", format_length(horn.axial_length_mm, unit)});
  rows.push_back({"Sheet thickness T", format_length(options.panels.sheet_thickness_mm, unit)});
  rows.push_back({"Scale", "1:1, true size"});
  return rows;
}

// Title block, notes and scale bar stacked, top left at (0, 0); `bar_start`
// receives where the scale bar begins.
Drawing footer_piece(const HornDimensions& horn, const SheetOptions& options, Point2& bar_start) {
  Drawing footer;
  const Drawing block = title_block(title_rows(horn, options));
  place(footer, block, {0.0, 0.0});
  double baseline = extent(block).min_y - kFooterSpacingMm - kTextHeightMm;
  for (const std::string& paragraph : notes(horn, options)) {
    for (const std::string& line : wrapped(paragraph, kNotesWidthMm)) {
      footer.texts.push_back(text_at({0.0, baseline}, kTextHeightMm, TextAlign::left, line));
      baseline -= kLineSpacing * kTextHeightMm;
    }
  }
  bar_start = {0.0, baseline - kFooterSpacingMm};
  place(footer, scale_bar(options.unit), bar_start);
  return footer;
}

// Moves a span [start, start + length) on to the next tile when it would
// come nearer than kTileInsetMm to a tile edge shared with another tile
// (where the pages' registration crosses lie) and fits within one tile's
// inset area. The drawing's first edge (0) is shared with no tile.
double keep_on_one_tile(double start, double length, double tile) {
  const double index = std::floor(start / tile);
  const auto lowest = [&](double i) { return i * tile + (i > 0.0 ? kTileInsetMm : 0.0); };
  if (length + 2.0 * kTileInsetMm > tile) return start;
  if (start < lowest(index)) return lowest(index);
  if (start + length > (index + 1.0) * tile - kTileInsetMm) return lowest(index + 1.0);
  return start;
}

// Shelf packing: pieces left to right in rows no wider than `row_width` (a
// wider piece has a row of its own), rows downwards from y = 0. Packed for
// pages, no piece straddles a page tile's edge unless it is larger than a
// tile, so each piece prints whole on one page. Returns each piece's offset.
std::vector<Point2> shelf_offsets(const std::vector<Box>& boxes, double row_width, const std::optional<TileGrid>& tile) {
  const auto keep_across = [&](double start, double length) {
    return tile ? keep_on_one_tile(start, length, tile->tile_width_mm) : start;
  };
  const auto keep_down = [&](double start, double length) {
    return tile ? keep_on_one_tile(start, length, tile->tile_height_mm) : start;
  };
  // Rows first: which pieces, at which x.
  std::vector<std::vector<std::size_t>> rows(1);
  std::vector<double> xs;
  double x = 0.0;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const double width = boxes[i].width();
    double at = keep_across(x, width);
    if (x > 0.0 && at + width > row_width) {
      rows.emplace_back();
      at = 0.0;
    }
    rows.back().push_back(i);
    xs.push_back(at);
    x = at + width + kPieceGapMm;
  }
  // Then each row's depth below the top.
  std::vector<Point2> offsets(boxes.size());
  double depth = 0.0;
  for (const std::vector<std::size_t>& row : rows) {
    double height = 0.0;
    for (const std::size_t i : row) height = std::max(height, boxes[i].height());
    depth = keep_down(depth, height);
    for (const std::size_t i : row) offsets[i] = {xs[i] - boxes[i].min_x, -depth - boxes[i].max_y};
    depth += height + kPieceGapMm;
  }
  return offsets;
}

}  // namespace

std::string format_length(double length_mm, DisplayUnit unit) {
  char text[48];
  if (unit == DisplayUnit::mm) {
    std::snprintf(text, sizeof text, "%.2f mm", length_mm);
  } else {
    std::snprintf(text, sizeof text, "%.3f in", length_mm / kMmPerInch);
  }
  return text;
}

CutLayout cut_layout(const HornDimensions& horn, const SheetOptions& options) {
  std::vector<Drawing> pieces;
  for (const FlatPanel& panel : flat_panels(horn, options.panels)) pieces.push_back(panel_piece(panel, options.unit));
  if (options.flange) {
    const double thickness = options.panels.sheet_thickness_mm;
    pieces.push_back(flange_piece(horn, default_flange(horn.guide_width_mm, horn.guide_height_mm, thickness), options.unit));
  }
  Point2 bar_in_footer{};
  pieces.push_back(footer_piece(horn, options, bar_in_footer));

  std::vector<Box> boxes;
  for (const Drawing& piece : pieces) boxes.push_back(extent(piece));

  // For pages: the packing one to kMostColumnsOfPages page widths wide that
  // needs the fewest pages, the narrowest of equals. For one sheet: of the
  // packings that break rows after each piece in turn, the squarest.
  std::vector<double> row_widths;
  std::optional<TileGrid> one_page;
  if (options.paper) {
    one_page = tile_grid(0.0, 0.0, *options.paper);
    for (int columns = 1; columns <= kMostColumnsOfPages; ++columns) row_widths.push_back(columns * one_page->tile_width_mm);
  } else {
    double run = -kPieceGapMm;
    for (const Box& box : boxes) row_widths.push_back(run += box.width() + kPieceGapMm);
  }
  const auto cost = [&](const Box& box) {
    return options.paper ? tile_grid(box.width(), box.height(), *options.paper).pages() : std::max(box.width(), box.height());
  };
  std::optional<std::vector<Point2>> best;
  double best_cost = 0.0;
  for (const double row_width : row_widths) {
    std::vector<Point2> offsets = shelf_offsets(boxes, row_width, one_page);
    Drawing trial;
    for (std::size_t i = 0; i < pieces.size(); ++i) place(trial, pieces[i], offsets[i]);
    const double trial_cost = cost(extent(trial));
    if (!best || trial_cost < best_cost) {
      best = std::move(offsets);
      best_cost = trial_cost;
    }
  }

  Drawing packed;
  for (std::size_t i = 0; i < pieces.size(); ++i) place(packed, pieces[i], (*best)[i]);
  const Box box = extent(packed);
  const Point2 to_origin{-box.min_x, -box.min_y};
  CutLayout layout;
  place(layout.drawing, packed, to_origin);
  layout.extent = extent(layout.drawing);
  layout.scale_bar = {bar_in_footer + best->back() + to_origin, bar_style(options.unit).length_mm};
  layout.paper = options.paper;
  layout.unit = options.unit;
  return layout;
}

}  // namespace kalven::fabrication
