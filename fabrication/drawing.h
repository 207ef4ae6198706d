// A flat drawing in mm as data: lines, circles and texts on the three layers
// every fabrication sheet uses. The DXF and the cut sheets both draw it.
// Coordinates have y up, as in DXF.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "fabrication/horn_dimensions.h"

namespace kalven::fabrication {

using figures::kMmPerInch;

// Every sheet text is set in figures' one face, DejaVu Sans (figures/fonts.h),
// whose capitals are 0.729 em tall: a text `height_mm` tall is set at
// height_mm / kCapHeightPerEm.
inline constexpr double kCapHeightPerEm = 0.729;

enum class Layer {
  cut,    // outlines to cut along
  fold,   // lines to fold along (tabs)
  label,  // texts, centre lines, scale bar, title block: not cut
};

struct Polyline {
  Layer layer;
  std::vector<Point2> points;
  bool closed = false;
};

struct Circle {
  Layer layer;
  Point2 centre;
  double radius_mm;
};

enum class TextAlign { left, centre, right };

struct Text {
  Point2 at;            // on the baseline: its start, middle or end as `align` says
  double height_mm;     // height of the capitals, as DXF measures text
  double angle_deg;     // baseline direction, counter-clockwise from +x
  TextAlign align;
  std::string text;     // ASCII, so every DXF reader shows it as written
};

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
std::array<Point2, 4> text_corners(const Text& text);

// A centred text whose box is centred on `centre` and whose baseline runs
// along `direction`, turned end for end where that would read downwards or
// leftwards (so that it reads upright from the sheet's bottom or right edge).
Text centred_text(Point2 centre, Point2 direction, double height_mm, std::string text);

// Half the depth of a text's box across its baseline, mm: how far its box
// reaches either side of the line through its centre.
double half_text_depth_mm(double height_mm);

// True when the box (four corners, convex) and the segment share a point.
bool box_meets_segment(const std::array<Point2, 4>& box, Point2 from, Point2 to);
// True when two such boxes overlap.
bool boxes_meet(const std::array<Point2, 4>& a, const std::array<Point2, 4>& b);

// The box around everything drawn, texts by their estimated extent; all zero
// for an empty drawing.
Box extent(const Drawing& drawing);

// Appends `part` to `whole`, moved by `offset`.
void place(Drawing& whole, const Drawing& part, Point2 offset);

}  // namespace kalven::fabrication
