// The vector drawing model: a flat drawing in mm as data, lines, circles and
// texts on three layers (cut, fold, label), y up as in DXF, and its cairo
// back end. Other back ends (a DXF writer) live with their users, so that
// figures depends on cairo alone.
#pragma once

#include <cairo.h>

#include <array>
#include <string>
#include <vector>

#include "figures/geometry.h"

namespace kalven::figures {

// Every sheet text is set in figures' one face, DejaVu Sans (figures/fonts.h),
// whose capitals are 0.729 em tall: a text `height_mm` tall is set at
// height_mm / kCapHeightPerEm.
inline constexpr double kCapHeightPerEm = 0.729;

enum class Layer {
  cut,    // outlines to cut along
  fold,   // lines to fold along (tabs)
  label,  // texts, centre lines, scale bar, title block: not cut
};

// A line through its points; closed back to the first one when asked.
struct Polyline {
  std::vector<Point> points;
  bool closed = false;
  Layer layer = Layer::cut;
};

struct Circle {
  Layer layer;
  Point centre;
  double radius_mm;
};

enum class TextAlign { left, centre, right };

struct Text {
  Point at;             // on the baseline: its start, middle or end as `align` says
  double height_mm;     // height of the capitals, as DXF measures text
  double angle_deg;     // baseline direction, counter-clockwise from +x
  TextAlign align;
  std::string text;     // ASCII, so every DXF reader shows it as written
  bool bold = false;    // set in the bold face (titles); DXF has one face
};

// DejaVu Sans Bold's advances run this much wider than the regular face's
// (measured with cairo on a mixed line of capitals, lower case and digits: 1.124).
inline constexpr double kBoldWidthFactor = 1.13;

struct Drawing {
  std::vector<Polyline> lines;
  std::vector<Circle> circles;
  std::vector<Text> texts;
};

struct Box {
  double min_x;
  double min_y;
  double max_x;
  double max_y;
  double width() const { return max_x - min_x; }
  double height() const { return max_y - min_y; }
};

// Width of a text line as the sheets set it in DejaVu Sans, estimated from
// its characters a little generously, mm.
double estimated_text_width_mm(const Text& text);

// Descenders reach this far below the baseline, per capital height.
inline constexpr double kDescentPerCapHeight = 0.32;

// The four corners of the area a text covers, by its estimated width, from
// its descenders' depth to its capitals' height: baseline start, baseline
// end, top end, top start.
std::array<Point, 4> text_corners(const Text& text);

// A centred text whose box is centred on `centre` and whose baseline runs
// along `direction`, turned end for end where that would read downwards or
// leftwards (so that it reads upright from the sheet's bottom or right edge).
Text centred_text(Point centre, Point direction, double height_mm, std::string text);

// Half the depth of a text's box across its baseline, mm: how far its box
// reaches either side of the line through its centre.
double half_text_depth_mm(double height_mm);

// True when the box (four corners, convex) and the segment share a point.
bool box_meets_segment(const std::array<Point, 4>& box, Point from, Point to);
// True when two such boxes overlap.
bool boxes_meet(const std::array<Point, 4>& a, const std::array<Point, 4>& b);

// The box around everything drawn, texts by their estimated extent; all zero
// for an empty drawing.
Box extent(const Drawing& drawing);

// Appends `part` to `whole`, moved by `offset`.
void place(Drawing& whole, const Drawing& part, Point offset);

// Maps drawing mm (y up) onto a canvas in points (y down): the drawing
// point `origin` lands at `at_pt`, at true size unless scaled.
struct DrawingPlacement {
  Point origin;
  Point at_pt;
  double pt_per_mm = kPointsPerMm;
  Point operator()(Point p) const {
    return {at_pt.x + (p.x - origin.x) * pt_per_mm, at_pt.y - (p.y - origin.y) * pt_per_mm};
  }
};

// A line style in mm: width, grey level from 0 (black) to 1 (white), and
// dash and gap length (0 for a solid line).
struct Stroke {
  double width_mm;
  double grey;
  double dash_mm;
};

// Each layer's style: cut lines solid and heavy, fold lines dashed, labels light grey.
Stroke layer_stroke(Layer layer);
void set_stroke(cairo_t* cr, const Stroke& stroke);

// Strokes a polyline placed on the canvas in the current stroke.
void stroke_polyline(cairo_t* cr, const Polyline& line, const DrawingPlacement& place);

// Draws a drawing in page mm straight onto a page in points: its origin at
// the page's top left corner, y up (so the page lies below the x axis).
inline constexpr DrawingPlacement kPagePlacement{{0.0, 0.0}, {0.0, 0.0}, kPointsPerMm};

// The cairo back end: every line and circle in its layer's style, every text
// in ink in figures' one face (regular or bold).
void draw_vector_drawing(cairo_t* cr, const Drawing& drawing, const DrawingPlacement& place);

}  // namespace kalven::figures
