#include "figures/dimension.h"

#include <cmath>

#include "figures/style.h"

namespace kalven::figures {

namespace {

// Drafting proportions, pt, after ISO 129-1 ("Presentation of dimensions and
// tolerances"): a small gap between the object and its extension line, which
// runs a little past the dimension line; closed, filled arrowheads with an
// opening of 30 deg (half-width = length x tan 15 deg), drawn as closed outlines.
constexpr double kExtensionGapPt = 2.0;
constexpr double kExtensionOvershootPt = 3.0;
constexpr double kArrowLengthPt = 7.0;
constexpr double kArrowHalfWidthPt = 1.9;
constexpr double kTextLiftPt = 2.5;  // between the dimension line and its text
constexpr double kOutsideTailPt = 2.0 * kArrowLengthPt;  // line beyond each tip when the arrows point in


Rect bounds_of(std::initializer_list<Point> points) {
  const Point first = *points.begin();
  Rect box{first.x, first.y, 0.0, 0.0};
  for (const Point p : points) box = box.united({p.x, p.y, 0.0, 0.0});
  return box;
}

// The page box of a text box turned by angle_deg about its anchor point.
Rect turned_text_box(cairo_t* cr, const std::string& text, Point at, Anchor anchor, double angle_deg) {
  const Rect flat = text_box(cr, FontRole::note, text, {0.0, 0.0}, anchor);
  const double rad = radians(angle_deg);
  const auto turn = [&](double x, double y) {
    return Point{at.x + x * std::cos(rad) - y * std::sin(rad), at.y + x * std::sin(rad) + y * std::cos(rad)};
  };
  return bounds_of({turn(flat.x, flat.y), turn(flat.right(), flat.y), turn(flat.x, flat.bottom()),
                    turn(flat.right(), flat.bottom())});
}

// A page point (pt, y down) as a point of the vector drawing model (paper
// mm, y up), which the model's cairo back end maps back at kPointsPerMm.
Point paper(Point page) { return {page.x / kPointsPerMm, -page.y / kPointsPerMm}; }

Polyline label_line(std::initializer_list<Point> page_points, bool closed = false) {
  Polyline line{{}, closed, Layer::label};
  for (const Point p : page_points) line.points.push_back(paper(p));
  return line;
}

// An arrowhead with its tip at `tip`, pointing along `pointing` (page).
Polyline arrowhead(Point tip, Point pointing) {
  const Point back = tip - kArrowLengthPt * pointing;
  const Point side{-pointing.y * kArrowHalfWidthPt, pointing.x * kArrowHalfWidthPt};
  return label_line({tip, back + side, back - side}, true);
}

// Unit vector of the measured direction, model units.
Point measured_direction(const Dimension& dimension) {
  const Point span = dimension.to - dimension.from;
  switch (dimension.measure) {
    case Measure::aligned: return unit(span);
    case Measure::horizontal: return {span.x < 0.0 ? -1.0 : 1.0, 0.0};
    case Measure::vertical: return {0.0, span.y < 0.0 ? -1.0 : 1.0};
  }
  return unit(span);
}

}  // namespace

DimensionLayout layout_dimension(cairo_t* cr, const AxesTransform& model_to_page, const Dimension& dimension) {
  const Point along_model = measured_direction(dimension);
  const Point left_model{-along_model.y, along_model.x};  // model y points up
  const Point span = dimension.to - dimension.from;
  const double measured = span.x * along_model.x + span.y * along_model.y;
  const Point line_from_model = dimension.from + dimension.offset * left_model;
  const Point from = model_to_page.to_device(dimension.from);
  const Point to = model_to_page.to_device(dimension.to);
  DimensionLayout layout{};
  layout.line_from = model_to_page.to_device(line_from_model);
  layout.line_to = model_to_page.to_device(line_from_model + measured * along_model);

  // Away from the object, on the page: the offset's side (the left for no offset).
  const Point along = unit(layout.line_to - layout.line_from);
  const Point left_on_page{along.y, -along.x};  // the page's y points down
  const Point away = dimension.offset < 0.0 ? -1.0 * left_on_page : left_on_page;
  // From just off the object to just past the line; only the overshoot when
  // the line runs through the point.
  const auto extension = [&](Point object, Point on_line) {
    const Point reach = on_line - object;
    const bool has_gap = length(reach) > kExtensionGapPt;
    const Point start = has_gap ? object + kExtensionGapPt * unit(reach) : on_line;
    return std::array<Point, 2>{start, on_line + kExtensionOvershootPt * away};
  };
  layout.from_extension = extension(from, layout.line_from);
  layout.to_extension = extension(to, layout.line_to);
  layout.arrows_outside = length(layout.line_to - layout.line_from) < 2.0 * kArrowLengthPt + 2.0;

  // Text along the line, turned to read left to right (or upwards).
  double angle = degrees(std::atan2(along.y, along.x));
  if (angle >= 90.0) angle -= 180.0;
  if (angle < -90.0) angle += 180.0;
  const double rad = radians(angle);
  const Point text_up{std::sin(rad), -std::cos(rad)};
  const bool text_above = text_up.x * away.x + text_up.y * away.y >= 0.0;
  const Point middle = 0.5 * (layout.line_from + layout.line_to);
  layout.text_at = middle + kTextLiftPt * away;
  layout.text_anchor = text_above ? Anchor::bottom : Anchor::top;
  layout.text_angle_deg = angle;

  const Point arrow_reach = (layout.arrows_outside ? kOutsideTailPt : 0.0) * along;
  layout.text_box = turned_text_box(cr, dimension.text, layout.text_at, layout.text_anchor, angle);
  layout.extent = bounds_of({layout.from_extension[0], layout.from_extension[1], layout.to_extension[0],
                             layout.to_extension[1], layout.line_from - arrow_reach, layout.line_to + arrow_reach})
                      .united(layout.text_box);
  return layout;
}

Drawing dimension_drawing(cairo_t* cr, const DimensionLayout& layout, const std::string& text) {
  Drawing drawing;
  drawing.lines.push_back(label_line({layout.from_extension[0], layout.from_extension[1]}));
  drawing.lines.push_back(label_line({layout.to_extension[0], layout.to_extension[1]}));
  const Point along = unit(layout.line_to - layout.line_from);
  if (layout.arrows_outside) {
    // Tails outside the extension lines, arrows pointing in.
    drawing.lines.push_back(
        label_line({layout.line_from - kOutsideTailPt * along, layout.line_to + kOutsideTailPt * along}));
    drawing.lines.push_back(arrowhead(layout.line_from, along));
    drawing.lines.push_back(arrowhead(layout.line_to, -1.0 * along));
  } else {
    drawing.lines.push_back(label_line({layout.line_from, layout.line_to}));
    drawing.lines.push_back(arrowhead(layout.line_from, -1.0 * along));
    drawing.lines.push_back(arrowhead(layout.line_to, along));
  }
  // The text's baseline, from the edge of its box at the anchor: a descent
  // up from the bottom, an ascent down from the top, across the turned line.
  use_font(cr, FontRole::note);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  const double down = layout.text_anchor == Anchor::bottom ? -font.descent : font.ascent;
  const double rad = radians(layout.text_angle_deg);
  const Point baseline = layout.text_at + Point{-down * std::sin(rad), down * std::cos(rad)};
  const double cap_height_mm = font_spec(FontRole::note).size_pt * kCapHeightPerEm / kPointsPerMm;
  drawing.texts.push_back({paper(baseline), cap_height_mm, -layout.text_angle_deg, TextAlign::centre, text});
  return drawing;
}

}  // namespace kalven::figures
