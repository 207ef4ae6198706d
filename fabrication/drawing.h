// A flat drawing in mm as data: lines, circles and texts on the three layers
// every fabrication sheet uses. The DXF and the cut sheets both draw it.
// Coordinates have y up, as in DXF.
#pragma once

#include <string>
#include <vector>

#include "fabrication/horn_dimensions.h"

namespace kalven::fabrication {

inline constexpr double kMmPerInch = 25.4;

// The face every sheet text is set in, and its capital height per em: a
// text `height_mm` tall is set at height_mm / kCapHeightPerEm.
inline constexpr const char* kSheetFontFace = "DejaVu Sans";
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

// The box around everything drawn, texts by their estimated extent; all zero
// for an empty drawing.
Box extent(const Drawing& drawing);

// Appends `part` to `whole`, moved by `offset`.
void place(Drawing& whole, const Drawing& part, Point2 offset);

}  // namespace kalven::fabrication
