#include "figures/drawing_figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "figures/page.h"
#include "figures/placement.h"
#include "figures/style.h"
#include "figures/text.h"
#include "figures/ticks.h"

namespace kalven::figures {

namespace {

// Preferred drawing scales, largest first (ISO 5455, "Technical drawings -
// Scales": enlargements 50:1 to 2:1, full size, reductions 1:2 to 1:1000).
constexpr std::array<DrawingScale, 15> kStandardScales = {{{50, 1},
                                                           {20, 1},
                                                           {10, 1},
                                                           {5, 1},
                                                           {2, 1},
                                                           {1, 1},
                                                           {1, 2},
                                                           {1, 5},
                                                           {1, 10},
                                                           {1, 20},
                                                           {1, 50},
                                                           {1, 100},
                                                           {1, 200},
                                                           {1, 500},
                                                           {1, 1000}}};

constexpr double kViewGapPt = 28.0;        // between neighbouring views
constexpr double kBandGapPt = 12.0;        // between the views and the title block
constexpr double kScaleBarTargetMm = 40.0; // about this long on the page

struct ModelBox {
  Range x;
  Range y;
};

// Every outline and dimension end point of a view, widened where it has no
// width or height so that the view still has a transform.
ModelBox model_box(const DrawingView& view) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  ModelBox box{{inf, -inf}, {inf, -inf}};
  const auto take = [&](Point p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) throw std::invalid_argument("a drawing point is not finite");
    box.x = {std::min(box.x.min, p.x), std::max(box.x.max, p.x)};
    box.y = {std::min(box.y.min, p.y), std::max(box.y.max, p.y)};
  };
  for (const auto& outline : view.outlines)
    for (const Point p : outline.points) take(p);
  for (const auto& dimension : view.dimensions) {
    take(dimension.from);
    take(dimension.to);
  }
  if (box.x.min > box.x.max) throw std::invalid_argument("view '" + view.title + "' has no points");
  const double pad = std::max({box.x.span(), box.y.span(), 1.0});
  if (box.x.span() == 0.0) box.x = {box.x.min - pad / 2.0, box.x.max + pad / 2.0};
  if (box.y.span() == 0.0) box.y = {box.y.min - pad / 2.0, box.y.max + pad / 2.0};
  return box;
}

// The transform of a view at `pt_per_unit` with its model box's top left at `top_left`.
AxesTransform view_transform(const ModelBox& box, double pt_per_unit, Point top_left) {
  return {{top_left.x, top_left.y, box.x.span() * pt_per_unit, box.y.span() * pt_per_unit}, box.x, box.y};
}

constexpr int kMostDimensionPushes = 12;

// Each dimension of a view laid out in turn and moved further out from the
// object, a text line's height at a time, while its text would touch an
// outline, an earlier dimension's line or an earlier dimension's text.
std::vector<DimensionLayout> dimension_layouts(cairo_t* cr, const AxesTransform& transform, const DrawingView& view) {
  Obstacles obstacles;
  for (const auto& outline : view.outlines) {
    std::vector<Point> points;
    for (const Point p : outline.points) points.push_back(transform.to_device(p));
    if (outline.closed && !points.empty()) points.push_back(points.front());
    obstacles.add_polyline(points);
  }
  const double pt_per_unit = transform.plot_area.width / transform.x.span();
  const double step = (text_size(cr, FontRole::note, "0").height + kTextGapPt) / pt_per_unit;
  std::vector<DimensionLayout> layouts;
  for (Dimension dimension : view.dimensions) {
    DimensionLayout layout = layout_dimension(cr, transform, dimension);
    const auto touches = [&] { return obstacles.hits(std::span<const Rect>(&layout.text_box, 1)) > 0; };
    for (int push = 0; push < kMostDimensionPushes && touches(); ++push) {
      dimension.offset += dimension.offset < 0.0 ? -step : step;
      layout = layout_dimension(cr, transform, dimension);
    }
    obstacles.add_box(layout.text_box.grown(kTextGapPt / 2.0));
    const Point line[] = {layout.line_from, layout.line_to};
    obstacles.add_polyline(line);
    layouts.push_back(layout);
  }
  return layouts;
}

// What a view takes on the page around its model box, pt, at one scale.
struct ViewRoom {
  double left;   // from the box's left edge to the leftmost ink
  double width;  // of all ink
  double above;  // from the box's centre line up to the topmost ink
  double below;  // from the centre line down to the lowest ink
};

ViewRoom room_of(cairo_t* cr, const DrawingView& view, const ModelBox& box, double pt_per_unit) {
  const AxesTransform transform = view_transform(box, pt_per_unit, {0.0, 0.0});
  Rect ink = transform.plot_area;
  for (const auto& layout : dimension_layouts(cr, transform, view)) ink = ink.united(layout.extent);
  const Size title = text_size(cr, FontRole::heading, view.title);
  const double centre_y = transform.plot_area.centre().y;
  const double width = std::max(ink.width, title.width);
  return {-ink.x + (width - ink.width) / 2.0, width, centre_y - ink.y, ink.bottom() - centre_y};
}

struct Layout {
  DrawingScale scale;
  double pt_per_unit;
  std::vector<ViewRoom> rooms;
};

std::optional<Layout> layout_at(cairo_t* cr, const DrawingFigure& figure, const std::vector<ModelBox>& boxes,
                                DrawingScale scale, Size room) {
  Layout layout{scale, scale.ratio() * kPointsPerMm * figure.unit_mm, {}};
  double width = kViewGapPt * static_cast<double>(figure.views.size() - 1);
  double above = 0.0;
  double below = 0.0;
  double title_height = 0.0;
  for (std::size_t i = 0; i < figure.views.size(); ++i) {
    layout.rooms.push_back(room_of(cr, figure.views[i], boxes[i], layout.pt_per_unit));
    width += layout.rooms.back().width;
    above = std::max(above, layout.rooms.back().above);
    below = std::max(below, layout.rooms.back().below);
    title_height = std::max(title_height, text_size(cr, FontRole::heading, figure.views[i].title).height);
  }
  if (width > room.width || above + below + kTextGapPt * 2.0 + title_height > room.height) return std::nullopt;
  return layout;
}

std::vector<TitleRow> rows_with_scale(const DrawingFigure& figure, DrawingScale scale) {
  std::vector<TitleRow> rows = figure.title_block;
  rows.push_back({"Scale", scale.text() + " on a full-size print"});
  return rows;
}

// A bar a round number of model units long, ticked in tenths, its values
// written at its ends and middle.
Drawing figure_scale_bar(const DrawingFigure& figure, double pt_per_unit) {
  const double paper_mm_per_unit = pt_per_unit / kPointsPerMm;
  const double length = nice_number(kScaleBarTargetMm / paper_mm_per_unit, NiceRounding::nearest);
  return scale_bar({length, length / 10.0, 5, figure.unit_name.c_str()}, paper_mm_per_unit);
}

// A part of the band under the views (title block, scale bar), paper mm, as
// tall on the page.
double height_pt(const Drawing& part) { return extent(part).height() * kPointsPerMm; }

}  // namespace

DrawingFigureRecord draw_drawing_figure(cairo_t* cr, const Rect& frame, const DrawingFigure& figure) {
  if (figure.views.empty()) throw std::invalid_argument("a drawing needs at least one view");
  std::vector<ModelBox> boxes;
  for (const auto& view : figure.views) boxes.push_back(model_box(view));
  Drawing titles;
  const Rect body = draw_figure_title(cr, frame, figure.title, titles);

  std::optional<Layout> layout;
  Drawing block;
  double band_height = 0.0;
  for (const DrawingScale scale : kStandardScales) {
    block = title_block(figure.title_block_header, rows_with_scale(figure, scale));
    const double pt_per_unit = scale.ratio() * kPointsPerMm * figure.unit_mm;
    band_height = std::max(height_pt(block), height_pt(figure_scale_bar(figure, pt_per_unit)));
    layout = layout_at(cr, figure, boxes, scale, {body.width, body.height - band_height - kBandGapPt});
    if (layout) break;
  }
  if (!layout) throw std::invalid_argument("the views do not fit the page at any standard scale down to 1:1000");

  // Views side by side, centred in the room above the band, their model
  // boxes' centres on one line and their titles on one line beneath.
  const Rect views_area{body.x, body.y, body.width, body.height - band_height - kBandGapPt};
  double total_width = kViewGapPt * static_cast<double>(figure.views.size() - 1);
  double above = 0.0;
  double below = 0.0;
  for (const auto& room : layout->rooms) {
    total_width += room.width;
    above = std::max(above, room.above);
    below = std::max(below, room.below);
  }
  const double title_height = text_size(cr, FontRole::heading, "Ag").height;
  const double used_height = above + below + kTextGapPt * 2.0 + title_height;
  const double centre_line = views_area.y + (views_area.height - used_height) / 2.0 + above;
  double cursor = views_area.x + (views_area.width - total_width) / 2.0;

  DrawingFigureRecord record{layout->scale, {}, std::move(titles)};
  for (std::size_t i = 0; i < figure.views.size(); ++i) {
    const DrawingView& view = figure.views[i];
    const ViewRoom& room = layout->rooms[i];
    const double box_height = boxes[i].y.span() * layout->pt_per_unit;
    const AxesTransform transform =
        view_transform(boxes[i], layout->pt_per_unit, {cursor + room.left, centre_line - box_height / 2.0});
    PanelRecord view_record{transform, {}};

    cairo_save(cr);
    draw_vector_drawing(cr, {view.outlines, {}, {}},
                        {{boxes[i].x.min, boxes[i].y.max}, {transform.plot_area.x, transform.plot_area.y},
                         layout->pt_per_unit});
    cairo_restore(cr);
    for (const auto& outline : view.outlines) {
      DrawnPath path{view.title, {}};
      for (const Point p : outline.points) path.device_points.push_back(transform.to_device(p));
      view_record.paths.push_back(std::move(path));
    }
    const std::vector<DimensionLayout> dimensions = dimension_layouts(cr, transform, view);
    Drawing marks;
    for (std::size_t k = 0; k < dimensions.size(); ++k) {
      const Dimension& dimension = view.dimensions[k];
      place(marks, dimension_drawing(cr, dimensions[k], dimension.text), {0.0, 0.0});
      view_record.paths.push_back(
          {dimension.text, {transform.to_device(dimension.from), transform.to_device(dimension.to)}});
    }
    marks.texts.push_back(role_text(cr, FontRole::heading, view.title,
                                    {cursor + room.width / 2.0, centre_line + below + kTextGapPt * 2.0}, Anchor::top));
    record.titles.texts.push_back(marks.texts.back());
    draw_vector_drawing(cr, marks, {});
    record.views.push_back(std::move(view_record));
    cursor += room.width + kViewGapPt;
  }

  const Box block_box = extent(block);
  draw_vector_drawing(cr, block,
                      {{block_box.min_x, block_box.max_y},
                       {body.right() - block_box.width() * kPointsPerMm, body.bottom() - height_pt(block)}});
  const Drawing bar = figure_scale_bar(figure, layout->pt_per_unit);
  const Box bar_box = extent(bar);
  draw_vector_drawing(cr, bar, {{bar_box.min_x, bar_box.min_y}, {body.x, body.bottom()}});
  return record;
}

}  // namespace kalven::figures
