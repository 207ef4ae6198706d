#include "fabrication/cut_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "fabrication/flange.h"
#include "fabrication/vector_math.h"

namespace kalven::fabrication {

using figures::box_meets_segment;
using figures::boxes_meet;
using figures::Box;
using figures::centred_text;
using figures::Circle;
using figures::Drawing;
using figures::estimated_text_width_mm;
using figures::extent;
using figures::half_text_depth_mm;
using figures::kMmPerInch;
using figures::Layer;
using figures::place;
using figures::Polyline;
using figures::Text;
using figures::text_corners;
using figures::TextAlign;
using figures::TitleRow;

namespace {

constexpr double kNameHeightMm = 4.0;   // wall names
constexpr double kTextHeightMm = 2.0;   // every other text
constexpr double kLineSpacing = 1.7;    // baseline to baseline, per text height
constexpr double kTextGapMm = 1.2;      // clearance between a text and the line it names
constexpr double kPieceGapMm = 6.0;     // between the pieces of the layout
constexpr double kFooterSpacingMm = 5.0;  // between title block, notes and scale bar
constexpr double kNotesWidthMm = 95.0;    // notes wrap at this width
constexpr int kMostColumnsOfPages = 4;  // widest packing tried, in page widths
constexpr double kTileInsetMm = 7.0;   // pieces keep this far from page tile edges where they can

// Scale bars: 100 mm ticked every 10 mm and labelled at 0, 50 and 100 mm, or
// 4 in ticked every half inch and labelled every inch.
constexpr figures::ScaleBarStyle kMetricBar{100.0, 10.0, 5, "mm"};
constexpr figures::ScaleBarStyle kInchBar{4.0, 0.5, 2, "in"};

Text text_at(Point2 at, double height, TextAlign align, std::string text, double angle_deg = 0.0) {
  return {at, height, angle_deg, align, std::move(text)};
}

// A label and the places it may take on its piece, best first: each place
// sets the text at a given cap height. `anchor` is the point it names, where
// a leader starts when no place is free.
struct Label {
  std::string text;
  double height_mm;
  std::vector<std::function<Text(double height_mm)>> places;
  Point2 anchor;
};

// Texts keep this far from every line, circle and other text, mm.
constexpr double kLabelClearanceMm = 0.4;
// Labels shrink towards this cap height before they move out, mm: about the
// smallest a print shows legibly.
constexpr double kLeastTextHeightMm = 2.0;
constexpr double kShrinkStep = 0.8;  // each try at a smaller height, of the one before

// The corners of a text's box grown by a margin all round.
std::array<Point2, 4> grown_box(const Text& text, double margin) {
  const std::array<Point2, 4> box = text_corners(text);
  const Point2 along = unit(box[1] - box[0]);
  const Point2 up = unit(box[3] - box[0]);
  return {box[0] - margin * along - margin * up, box[1] + margin * along - margin * up,
          box[2] + margin * along + margin * up, box[3] - margin * along + margin * up};
}

// The segments of a drawing's lines, and of its circles as 24-sided polygons.
std::vector<Segment> segments_of(const Drawing& drawing) {
  std::vector<Segment> segments;
  for (const Polyline& line : drawing.lines) {
    for (std::size_t i = 0; i + 1 < line.points.size(); ++i) segments.push_back({line.points[i], line.points[i + 1]});
    if (line.closed && line.points.size() > 2) segments.push_back({line.points.back(), line.points.front()});
  }
  constexpr int kCircleSides = 24;
  for (const Circle& circle : drawing.circles) {
    for (int i = 0; i < kCircleSides; ++i) {
      const auto at = [&](int k) {
        const double angle = 2.0 * std::numbers::pi * k / kCircleSides;
        // The polygon around the circle, so that it holds the whole circle.
        const double reach = circle.radius_mm / std::cos(std::numbers::pi / kCircleSides);
        return circle.centre + Point2{reach * std::cos(angle), reach * std::sin(angle)};
      };
      segments.push_back({at(i), at(i + 1)});
    }
  }
  return segments;
}

bool keeps_clear(const Text& text, const std::vector<Segment>& lines, const std::vector<std::array<Point2, 4>>& taken) {
  const std::array<Point2, 4> box = grown_box(text, kLabelClearanceMm);
  for (const Segment& line : lines) {
    if (box_meets_segment(box, line.from, line.to)) return false;
  }
  for (const auto& other : taken) {
    if (boxes_meet(box, other)) return false;
  }
  return true;
}

// Sets a piece's labels: each at its first place, at the largest height from
// its own down to kLeastTextHeightMm, where it keeps clear of the piece's
// lines and the labels set before it. A label with no such place moves out
// below the piece at kLeastTextHeightMm, into a column whose left edge stands
// right of every anchor of the labels that moved, with a leader from its
// anchor to its start: the leaders then run down to the left of the column.
void set_labels(Drawing& piece, const std::vector<Label>& labels) {
  const std::vector<Segment> lines = segments_of(piece);
  std::vector<std::array<Point2, 4>> taken;
  std::vector<const Label*> moved;
  for (const Label& label : labels) {
    std::optional<Text> set;
    for (double height = label.height_mm; !set && height >= kLeastTextHeightMm - 1e-9;
         height = height * kShrinkStep < kLeastTextHeightMm && height > kLeastTextHeightMm ? kLeastTextHeightMm
                                                                                            : height * kShrinkStep) {
      for (const auto& place : label.places) {
        const Text text = place(height);
        if (keeps_clear(text, lines, taken)) {
          set = text;
          break;
        }
      }
    }
    if (!set) {
      moved.push_back(&label);
      continue;
    }
    taken.push_back(grown_box(*set, 0.0));
    piece.texts.push_back(std::move(*set));
  }
  if (moved.empty()) return;
  double column_x = -std::numeric_limits<double>::infinity();
  for (const Label* label : moved) column_x = std::max(column_x, label->anchor.x);
  column_x += 2.0 * kTextGapMm;
  double baseline = extent(piece).min_y - kTextGapMm - kLeastTextHeightMm;
  for (const Label* label : moved) {
    piece.texts.push_back({{column_x, baseline}, kLeastTextHeightMm, 0.0, TextAlign::left, label->text});
    piece.lines.push_back({{label->anchor, {column_x - 0.5 * kTextGapMm, baseline + 0.35 * kLeastTextHeightMm}}, false, Layer::label});
    baseline -= kLineSpacing * kLeastTextHeightMm;
  }
}

// A label set along a line: its box centred on `along_from + t (along_to -
// along_from)`, standing `side` (+1 left of the direction, -1 right) off the
// line by the gap and half its depth, `reach` beyond the line first.
std::function<Text(double)> beside(Point2 from, Point2 to, double side, double reach, const std::string& text) {
  return [=](double height) {
    const Point2 along = unit(to - from);
    const Point2 left{-along.y, along.x};
    const Point2 centre = 0.5 * (from + to) + side * (reach + kTextGapMm + half_text_depth_mm(height)) * left;
    return centred_text(centre, along, height, text);
  };
}

// A level label with its box centred on a point.
std::function<Text(double)> level_at(Point2 centre, const std::string& text) {
  return [=](double height) { return centred_text(centre, {1.0, 0.0}, height, text); };
}

// A level label beside a point, its box's near end the gap to the right
// (side +1) or left (side -1) of it.
std::function<Text(double)> level_beside(Point2 point, double side, const std::string& text) {
  return [=](double height) {
    const double width = estimated_text_width_mm({{}, height, 0.0, TextAlign::centre, text});
    return centred_text(point + Point2{side * (kTextGapMm + 0.5 * width), 0.0}, {1.0, 0.0}, height, text);
  };
}

// The edge letters of a wall: aperture side first.
std::pair<const char*, const char*> edge_letters(Wall wall) {
  return (wall == Wall::top || wall == Wall::bottom) ? std::pair{"A", "a"} : std::pair{"B", "b"};
}

Drawing panel_piece(const FlatPanel& panel, DisplayUnit display) {
  Drawing piece;
  piece.lines.push_back({panel.outline, true, Layer::cut});
  for (const Segment& fold : panel.fold_lines) piece.lines.push_back({{fold.from, fold.to}, false, Layer::fold});

  const double height = panel.face.height_mm;
  const Point2 throat_middle{0.0, 0.0};
  const Point2 aperture_middle{0.0, height};
  piece.lines.push_back({{throat_middle, aperture_middle}, false, Layer::label});
  std::vector<Label> labels;
  // Beside the centre line, reading upwards, or level across the panel: the
  // wall's name, its length.
  // Level beside the centre line at a few heights, on the given side.
  const auto level_places = [&](const std::string& text, double side, std::initializer_list<double> fractions) {
    std::vector<std::function<Text(double)>> places;
    for (const double fraction : fractions) places.push_back(level_beside({0.0, fraction * height}, side, text));
    return places;
  };
  const std::string name(wall_name(panel.wall));
  std::vector<std::function<Text(double)>> name_places{beside(throat_middle, aperture_middle, 1.0, 0.0, name)};
  for (auto& place : level_places(name, -1.0, {0.6, 0.75, 0.45})) name_places.push_back(std::move(place));
  labels.push_back({name, kNameHeightMm, std::move(name_places), {0.0, 0.5 * height}});
  const std::string centre_text = "centre line " + format_length(height, display);
  std::vector<std::function<Text(double)>> centre_places{beside(throat_middle, aperture_middle, -1.0, 0.0, centre_text)};
  for (auto& place : level_places(centre_text, 1.0, {0.6, 0.75, 0.45, 0.3})) centre_places.push_back(std::move(place));
  labels.push_back({centre_text, kTextHeightMm, std::move(centre_places), {0.0, 0.35 * height}});

  // Outside each slanted edge, beyond any tab: the wall it meets.
  const double throat_half = panel.face.throat_edge_mm / 2;
  const double aperture_half = panel.face.aperture_edge_mm / 2;
  for (const bool positive : {true, false}) {
    const double side = positive ? 1.0 : -1.0;
    const Point2 from{side * throat_half, 0.0};
    const Point2 to{side * aperture_half, height};
    const Point2 along = unit(to - from);
    const Point2 outward = positive ? Point2{along.y, -along.x} : Point2{-along.y, along.x};
    double reach = 0.0;  // how far the cut outline stands out beyond the edge
    for (const Point2& p : panel.outline) {
      if (p.y >= 0.0) reach = std::max(reach, dot(p - from, outward));
    }
    const std::string text = "to " + std::string(wall_name(neighbour(panel.wall, positive)));
    // Right of the upward direction on the +x edge, left of it on the -x edge.
    labels.push_back({text, kTextHeightMm, {beside(from, to, -side, reach, text)}, 0.5 * (from + to)});
  }

  // Outside the parallel edges: their inside lengths.
  const auto [aperture_letter, throat_letter] = edge_letters(panel.wall);
  double lowest = 0.0;
  for (const Point2& p : panel.outline) lowest = std::min(lowest, p.y);
  const std::string aperture_text =
      "aperture edge " + std::string(aperture_letter) + " = " + format_length(panel.face.aperture_edge_mm, display);
  labels.push_back({aperture_text, kTextHeightMm,
                    {beside({-aperture_half, height}, {aperture_half, height}, 1.0, 0.0, aperture_text)}, aperture_middle});
  const std::string throat_text =
      "throat edge " + std::string(throat_letter) + " = " + format_length(panel.face.throat_edge_mm, display);
  if (panel.throat_section_mm > 0.0) {
    const std::string section_text = "straight section " + format_length(panel.throat_section_mm, display);
    const Point2 middle{0.0, -0.5 * panel.throat_section_mm};
    labels.push_back({section_text, kTextHeightMm, {level_at(middle, section_text)}, middle});
    // The throat edge is the fold across the panel: named just above it.
    labels.push_back({throat_text, kTextHeightMm,
                      {beside({-throat_half, 0.0}, {throat_half, 0.0}, 1.0, 0.0, throat_text)}, throat_middle});
  } else {
    labels.push_back({throat_text, kTextHeightMm,
                      {beside({-throat_half, lowest}, {throat_half, lowest}, -1.0, 0.0, throat_text)}, throat_middle});
  }
  set_labels(piece, labels);
  return piece;
}

Polyline rectangle(Layer layer, double x0, double y0, double x1, double y1) {
  return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, layer};
}

Drawing flange_piece(const HornDimensions& horn, const FlangePlate& plate, DisplayUnit unit) {
  Drawing piece;
  const double half_width = plate.width_mm / 2;
  const double half_height = plate.height_mm / 2;
  const double opening_half = horn.guide_height_mm / 2;
  piece.lines.push_back(rectangle(Layer::cut, -half_width, -half_height, half_width, half_height));
  piece.lines.push_back(rectangle(Layer::cut, -horn.guide_width_mm / 2, -opening_half, horn.guide_width_mm / 2, opening_half));
  for (const Point2 centre : bolt_hole_centres(plate)) piece.circles.push_back({Layer::cut, centre, plate.hole_diameter_mm / 2});
  // The name between the opening and the plate's edge, above or below, or
  // outside the plate; then the sizes under the plate.
  const std::string name = "FLANGE PLATE";
  const double band_middle = 0.5 * (opening_half + half_height);
  std::vector<Label> labels{{name,
                             kTextHeightMm,
                             {level_at({0.0, band_middle}, name), level_at({0.0, -band_middle}, name),
                              beside({-half_width, half_height}, {half_width, half_height}, 1.0, 0.0, name)},
                             {0.0, band_middle}}};
  const std::string lines[] = {
      "plate " + format_length(plate.width_mm, unit) + " x " + format_length(plate.height_mm, unit),
      "opening a x b = " + format_length(horn.guide_width_mm, unit) + " x " + format_length(horn.guide_height_mm, unit),
      std::to_string(plate.hole_count) + " holes dia " + format_length(plate.hole_diameter_mm, unit) + ", pitch " +
          format_length(plate.hole_pitch_x_mm, unit) + " x " + format_length(plate.hole_pitch_y_mm, unit),
  };
  double depth = 0.0;  // below the plate's lower edge, to the line's box
  for (const std::string& line : lines) {
    const double edge = -half_height - depth;
    labels.push_back({line, kTextHeightMm, {beside({half_width, edge}, {-half_width, edge}, 1.0, 0.0, line)}, {0.0, -half_height}});
    depth += kLineSpacing * kTextHeightMm;
  }
  set_labels(piece, labels);
  return piece;
}

const figures::ScaleBarStyle& bar_style(DisplayUnit unit) { return unit == DisplayUnit::mm ? kMetricBar : kInchBar; }
double mm_per_unit(DisplayUnit unit) { return unit == DisplayUnit::mm ? 1.0 : kMmPerInch; }

}  // namespace

Drawing scale_bar(DisplayUnit unit) { return figures::scale_bar(bar_style(unit), mm_per_unit(unit)); }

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
  if (horn.throat_section_mm > 0.0) {
    paragraphs.push_back("Each wall runs on below its throat edge into the straight section, " +
                         format_length(horn.throat_section_mm, unit) +
                         " long: bend it along the dashed throat edge, so that the section stands square on the "
                         "flange and the guide's inside size runs through it.");
  }
  if (options.panels.tabs) {
    paragraphs.push_back(
        "Dashed lines fold. Foot tabs fold outward onto the flange; the slanted-edge tabs of TOP and BOTTOM fold "
        "down onto the outer faces of LEFT and RIGHT.");
  }
  if (options.flange) {
    paragraphs.push_back(
        "Unless given, the flange and the straight section follow derived rules, not a standard flange: hole "
        "diameter d = 0.3 b, a band 3 d wide round the walls with a hole in each corner; the section is the least "
        "length that keeps the walls out of a bolt's room, a circle of radius d round each hole, max(3 mm, 1.8 d) "
        "high over the flange. Match the holes to the mating flange.");
  }
  paragraphs.push_back("A label too large for its piece stands below it, with a leader line to what it names.");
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
  rows.push_back({"Straight throat section", format_length(horn.throat_section_mm, unit)});
  rows.push_back({"Sheet thickness T", format_length(options.panels.sheet_thickness_mm, unit)});
  rows.push_back({"Units", unit == DisplayUnit::inch ? "lengths in inches" : "lengths in mm"});
  rows.push_back({"Scale", "1:1, true size"});
  return rows;
}

// Title block, notes and scale bar stacked, top left at (0, 0); `bar_start`
// receives where the scale bar begins.
Drawing footer_piece(const HornDimensions& horn, const SheetOptions& options, Point2& bar_start) {
  Drawing footer;
  const std::vector<TitleRow> rows = title_rows(horn, options);
  const Drawing block = figures::title_block("KALVEN pyramidal horn: cut sheet", rows);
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

// Shelf packing, first fit by decreasing height: the tallest piece opens
// the first row; each piece in turn goes at the end of the first row with
// room for it, or opens a new row below (a piece wider than `row_width` has
// a row of its own). Rows run downwards from y = 0. Packed for pages, no
// piece straddles a page tile's edge unless it is larger than a tile, so
// each piece prints whole on one page. Returns each piece's offset.
std::vector<Point2> shelf_offsets(const std::vector<Box>& boxes, double row_width, const std::optional<TileGrid>& tile) {
  const auto keep_across = [&](double start, double length) {
    return tile ? keep_on_one_tile(start, length, tile->tile_width_mm) : start;
  };
  const auto keep_down = [&](double start, double length) {
    return tile ? keep_on_one_tile(start, length, tile->tile_height_mm) : start;
  };
  std::vector<std::size_t> order(boxes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t i, std::size_t j) { return boxes[i].height() > boxes[j].height(); });
  struct Row {
    std::vector<std::size_t> pieces;
    double end;  // where the next piece may start
  };
  std::vector<Row> rows;
  std::vector<double> xs(boxes.size());
  for (const std::size_t i : order) {
    const double width = boxes[i].width();
    const auto fits = [&](const Row& row) { return keep_across(row.end, width) + width <= row_width; };
    auto row = std::find_if(rows.begin(), rows.end(), fits);
    if (row == rows.end()) row = rows.insert(rows.end(), Row{{}, 0.0});
    xs[i] = row->pieces.empty() ? 0.0 : keep_across(row->end, width);
    row->pieces.push_back(i);
    row->end = xs[i] + width + kPieceGapMm;
  }
  // Then each row's depth below the top.
  std::vector<Point2> offsets(boxes.size());
  double depth = 0.0;
  for (const Row& row : rows) {
    double height = 0.0;
    for (const std::size_t i : row.pieces) height = std::max(height, boxes[i].height());
    depth = keep_down(depth, height);
    for (const std::size_t i : row.pieces) offsets[i] = {xs[i] - boxes[i].min_x, -depth - boxes[i].max_y};
    depth += height + kPieceGapMm;
  }
  return offsets;
}

// The piece turned a quarter turn counter-clockwise (`quarters` 1) or half a
// turn (2) about the origin, its texts kept upright: each box keeps its place,
// turned about the origin, and reads from the sheet's bottom or right edge.
Drawing turned(const Drawing& piece, int quarters) {
  const auto turn = [quarters](Point2 p) { return quarters == 1 ? Point2{-p.y, p.x} : -1.0 * p; };
  Drawing turned;
  for (Polyline line : piece.lines) {
    for (Point2& p : line.points) p = turn(p);
    turned.lines.push_back(std::move(line));
  }
  for (Circle circle : piece.circles) {
    circle.centre = turn(circle.centre);
    turned.circles.push_back(circle);
  }
  for (const Text& text : piece.texts) {
    const std::array<Point2, 4> box = text_corners(text);
    const Point2 centre = 0.25 * (box[0] + box[1] + box[2] + box[3]);
    turned.texts.push_back(centred_text(turn(centre), turn(box[1]) - turn(box[0]), text.height_mm, text.text));
  }
  return turned;
}

// Every segment a piece draws, its texts' boxes included.
std::vector<Segment> ink_segments(const Drawing& piece) {
  std::vector<Segment> segments = segments_of(piece);
  for (const Text& text : piece.texts) {
    const std::array<Point2, 4> box = text_corners(text);
    for (std::size_t i = 0; i < 4; ++i) segments.push_back({box[i], box[(i + 1) % 4]});
  }
  return segments;
}

// How far to move `right` along +x so that it keeps kPieceGapMm clear of
// `left` at every height: both are cut into bands 1 mm high (or finer), and
// in each band the right piece's leftmost ink must stand the gap right of
// the left piece's rightmost. Two trapezoids head to tail so nest along
// their slanted edges.
double nesting_shift(const Drawing& left, const Drawing& right) {
  const Box a = extent(left);
  const Box b = extent(right);
  const double bottom = std::min(a.min_y, b.min_y);
  const double band = std::max(a.max_y, b.max_y) - bottom > 2000.0 ? (std::max(a.max_y, b.max_y) - bottom) / 2000.0 : 1.0;
  const std::size_t bands = static_cast<std::size_t>(std::ceil((std::max(a.max_y, b.max_y) - bottom) / band)) + 1;
  constexpr double kNone = std::numeric_limits<double>::infinity();
  std::vector<double> rightmost(bands, -kNone);
  std::vector<double> leftmost(bands, kNone);
  // The x span of a segment within each band it crosses.
  const auto sweep = [&](const Segment& s, const std::function<void(std::size_t, double, double)>& take) {
    const double y0 = std::min(s.from.y, s.to.y);
    const double y1 = std::max(s.from.y, s.to.y);
    const auto first = static_cast<std::size_t>(std::floor((y0 - bottom) / band));
    const auto last = static_cast<std::size_t>(std::floor((y1 - bottom) / band));
    for (std::size_t k = first; k <= last && k < bands; ++k) {
      const double low = std::max(y0, bottom + k * band);
      const double high = std::min(y1, bottom + (k + 1) * band);
      const auto x_at = [&](double y) {
        return y1 == y0 ? s.from.x : s.from.x + (s.to.x - s.from.x) * (y - s.from.y) / (s.to.y - s.from.y);
      };
      const double xa = y1 == y0 ? std::min(s.from.x, s.to.x) : x_at(low);
      const double xb = y1 == y0 ? std::max(s.from.x, s.to.x) : x_at(high);
      take(k, std::min(xa, xb), std::max(xa, xb));
    }
  };
  for (const Segment& s : ink_segments(left)) sweep(s, [&](std::size_t k, double, double x1) { rightmost[k] = std::max(rightmost[k], x1); });
  for (const Segment& s : ink_segments(right)) sweep(s, [&](std::size_t k, double x0, double) { leftmost[k] = std::min(leftmost[k], x0); });
  double shift = -kNone;
  // A band's neighbours count too: ink a band apart is still that close.
  for (std::size_t k = 0; k < bands; ++k) {
    for (std::size_t j = k > 0 ? k - 1 : 0; j <= k + 1 && j < bands; ++j) {
      if (rightmost[k] > -kNone && leftmost[j] < kNone) shift = std::max(shift, rightmost[k] - leftmost[j]);
    }
  }
  return (shift > -kNone ? shift : a.max_x - b.min_x) + kPieceGapMm;
}

// Two equal panels head to tail: the second turned half a turn and lifted so
// that its parallel edges lie level with the first's, then moved against it.
Drawing nested_pair(const Drawing& first, const Drawing& second, double panel_height) {
  Drawing second_turned;
  place(second_turned, turned(second, 2), {0.0, panel_height});
  Drawing pair = first;
  place(pair, second_turned, {nesting_shift(first, second_turned), 0.0});
  return pair;
}

// A point's tile in a grid laid from a layout's top left corner.
struct TileIndex {
  int row;
  int column;
};

TileIndex tile_of(Point2 p, const Box& extent, const TileGrid& grid) {
  const int column = static_cast<int>(std::floor((p.x - extent.min_x) / grid.tile_width_mm));
  const int row = static_cast<int>(std::floor((extent.max_y - p.y) / grid.tile_height_mm));
  return {std::clamp(row, 0, grid.rows - 1), std::clamp(column, 0, grid.columns - 1)};
}

bool inside_polygon(const std::vector<Point2>& polygon, Point2 p) {
  bool in = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point2 a = polygon[i];
    const Point2 b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) in = !in;
  }
  return in;
}

}  // namespace

std::vector<bool> printed_tiles(const Drawing& drawing, const Box& extent, const TileGrid& grid) {
  std::vector<bool> printed(static_cast<std::size_t>(grid.pages()), false);
  const auto mark = [&](Point2 p) {
    const TileIndex tile = tile_of(p, extent, grid);
    printed[static_cast<std::size_t>(tile.row * grid.columns + tile.column)] = true;
  };
  // Along every line, in steps well under a tile.
  const double step = 0.25 * std::min(grid.tile_width_mm, grid.tile_height_mm);
  for (const Segment& s : ink_segments(drawing)) {
    const int steps = static_cast<int>(std::ceil(length(s.to - s.from) / step));
    for (int i = 0; i <= steps; ++i) mark(s.from + (steps > 0 ? static_cast<double>(i) / steps : 0.0) * (s.to - s.from));
  }
  // And the tiles that lie within a piece's outline without a line on them.
  for (const Polyline& line : drawing.lines) {
    if (line.layer != Layer::cut || !line.closed) continue;
    for (int row = 0; row < grid.rows; ++row) {
      for (int column = 0; column < grid.columns; ++column) {
        const Point2 middle{extent.min_x + (column + 0.5) * grid.tile_width_mm,
                            extent.max_y - (row + 0.5) * grid.tile_height_mm};
        if (inside_polygon(line.points, middle)) printed[static_cast<std::size_t>(row * grid.columns + column)] = true;
      }
    }
  }
  return printed;
}

namespace {

// The pieces' own area: the walls' outlines and the plate less its opening and holes, mm^2.
double outline_area(const std::vector<Point2>& outline) {
  double twice = 0.0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Point2 p = outline[i];
    const Point2 q = outline[(i + 1) % outline.size()];
    twice += p.x * q.y - q.x * p.y;
  }
  return std::abs(twice) / 2.0;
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
  const std::vector<FlatPanel> panels = flat_panels(horn, options.panels);
  std::vector<Drawing> walls;
  double area = 0.0;
  for (const FlatPanel& panel : panels) {
    walls.push_back(panel_piece(panel, options.unit));
    area += outline_area(panel.outline);
  }
  std::optional<TileGrid> one_page;
  if (options.paper) one_page = tile_grid(0.0, 0.0, *options.paper);
  std::vector<Drawing> fixed_pieces;  // packed whatever the walls do
  if (options.flange) {
    const double thickness = options.panels.sheet_thickness_mm;
    const FlangePlate plate =
        options.flange_plate.value_or(default_flange(horn.guide_width_mm, horn.guide_height_mm, thickness));
    check_flange(plate, horn, thickness);
    fixed_pieces.push_back(flange_piece(horn, plate, options.unit));
    area += plate.width_mm * plate.height_mm - horn.guide_width_mm * horn.guide_height_mm -
            plate.hole_count * std::numbers::pi * 0.25 * plate.hole_diameter_mm * plate.hole_diameter_mm;
  }
  Point2 bar_in_footer{};
  fixed_pieces.push_back(footer_piece(horn, options, bar_in_footer));

  // The walls one by one, or for paper also nested in pairs head to tail
  // (TOP with BOTTOM, LEFT with RIGHT), the pair's slanted edges side by
  // side: a wall larger than a page is always nested, so that the pages its
  // bounding box alone would cover are not printed.
  // For paper, each of these also with every wall or pair turned a quarter
  // where it is taller than wide (so that walls stack down a page), or where
  // it is wider than tall (so that a wide pair stands up a page).
  // Turned pieces read less easily: turning them must save a page.
  constexpr double kNestingCostPages = 0.5;
  enum class Turn { none, taller, wider };
  const auto laid = [](Drawing piece, Turn turn) {
    const Box box = extent(piece);
    const bool quarter = (turn == Turn::taller && box.height() > box.width()) ||
                         (turn == Turn::wider && box.width() > box.height());
    return quarter ? turned(piece, 1) : piece;
  };
  std::vector<std::vector<Drawing>> choices;
  for (const bool nest_all : {false, true}) {
    for (const Turn turn : {Turn::none, Turn::taller, Turn::wider}) {
      if ((nest_all || turn != Turn::none) && !one_page) continue;
      std::vector<Drawing> pieces;
      for (std::size_t i = 0; i < walls.size(); i += 2) {
        const Box box = extent(walls[i]);
        const bool larger_than_a_page =
            one_page && (box.width() > one_page->tile_width_mm || box.height() > one_page->tile_height_mm);
        if (nest_all || larger_than_a_page) {
          pieces.push_back(laid(nested_pair(walls[i], walls[i + 1], panels[i].face.height_mm), turn));
        } else {
          pieces.push_back(laid(walls[i], turn));
          pieces.push_back(laid(walls[i + 1], turn));
        }
      }
      pieces.insert(pieces.end(), fixed_pieces.begin(), fixed_pieces.end());
      choices.push_back(std::move(pieces));
    }
  }

  // Pages printed: one sheet's tiles, and the page map's page when there is
  // more than one tile or the title block and notes print on it.
  const auto cost = [&](const Drawing& trial, bool footer_apart) {
    const Box box = extent(trial);
    if (!options.paper) return std::max(box.width(), box.height());
    const std::vector<bool> printed = printed_tiles(trial, box, tile_grid(box.width(), box.height(), *options.paper));
    const auto tiles = static_cast<double>(std::count(printed.begin(), printed.end(), true));
    // Pages first; between equals, the smaller area.
    return tiles + (footer_apart || tiles > 1.0 ? 1.0 : 0.0) + box.width() * box.height() * 1e-12;
  };
  // For pages: of the packings one to enough page widths wide to hold every
  // piece in one row, with the title block, notes and scale bar among the
  // pieces or on the page map's page, the one that prints the fewest pages,
  // the smallest of equals. For one sheet: of the packings that break rows
  // after each piece in turn, the squarest.
  std::optional<Drawing> best;
  std::optional<Point2> best_bar;
  bool best_footer_apart = false;
  double best_cost = 0.0;
  for (const bool footer_apart : {false, true}) {
    if (footer_apart && !one_page) continue;
    for (std::size_t choice = 0; choice < choices.size(); ++choice) {
      std::vector<Drawing> pieces = choices[choice];
      if (footer_apart) pieces.pop_back();
      std::vector<Box> boxes;
      double total_width = 0.0;
      for (const Drawing& piece : pieces) {
        boxes.push_back(extent(piece));
        total_width += boxes.back().width() + kPieceGapMm;
      }
      std::vector<double> row_widths;
      if (one_page) {
        const int most = std::max(kMostColumnsOfPages, static_cast<int>(std::ceil(total_width / one_page->tile_width_mm)));
        for (int columns = 1; columns <= most; ++columns) row_widths.push_back(columns * one_page->tile_width_mm);
      } else {
        double run = -kPieceGapMm;
        for (const Box& box : boxes) row_widths.push_back(run += box.width() + kPieceGapMm);
      }
      for (const double row_width : row_widths) {
        const std::vector<Point2> offsets = shelf_offsets(boxes, row_width, one_page);
        Drawing trial;
        for (std::size_t i = 0; i < pieces.size(); ++i) place(trial, pieces[i], offsets[i]);
        const double trial_cost = cost(trial, footer_apart) + (choice > 0 ? kNestingCostPages : 0.0);
        if (!best || trial_cost < best_cost) {
          best = std::move(trial);
          best_bar = footer_apart ? bar_in_footer : bar_in_footer + offsets.back();
          best_footer_apart = footer_apart;
          best_cost = trial_cost;
        }
      }
    }
  }

  const Box box = extent(*best);
  const Point2 to_origin{-box.min_x, -box.min_y};
  CutLayout layout;
  place(layout.drawing, *best, to_origin);
  layout.extent = extent(layout.drawing);
  if (best_footer_apart) layout.title_sheet = fixed_pieces.back();
  layout.scale_bar = {*best_bar + (best_footer_apart ? Point2{} : to_origin),
                      bar_style(options.unit).length * mm_per_unit(options.unit)};
  layout.paper = options.paper;
  layout.unit = options.unit;
  layout.pieces_area_mm2 = area;
  return layout;
}

}  // namespace kalven::fabrication
