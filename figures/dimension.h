// Dimension lines of engineering drawings: extension lines from the two
// measured points, a dimension line with arrowheads between them, and the
// measure written along it.
#pragma once

#include <cairo.h>

#include <array>
#include <string>

#include "figures/geometry.h"
#include "figures/text.h"
#include "figures/transform.h"
#include "figures/vector_drawing.h"

namespace kalven::figures {

// Which distance between two points a dimension measures: the direct one, or
// its horizontal or vertical part (model axes).
enum class Measure { aligned, horizontal, vertical };

// A measured distance between two points of a drawing, model units. The
// dimension line runs in the measured direction at `offset` from `from`, to
// the left of the direction from -> to (negative: to the right).
struct Dimension {
  Point from;
  Point to;
  double offset;     // model units
  std::string text;  // the measure as written, unit included, e.g. "116.0 mm"
  Measure measure = Measure::aligned;
};

// Where each part of a dimension lands on the page, pt.
struct DimensionLayout {
  std::array<Point, 2> from_extension;  // from the object end to past the dimension line
  std::array<Point, 2> to_extension;
  Point line_from;       // arrow tips on the extension lines
  Point line_to;
  bool arrows_outside;   // too short for arrows between the tips: they point in from outside
  Point text_at;
  Anchor text_anchor;
  double text_angle_deg; // along the line, never upside down
  Rect text_box;         // the text's box, turned with it
  Rect extent;           // everything above, text included
};

// Lays a dimension out through a model-to-page transform (equal scales on both axes).
DimensionLayout layout_dimension(cairo_t* cr, const AxesTransform& model_to_page, const Dimension& dimension);

// The dimension as a part of the vector drawing model in paper mm, y up: a
// page point (x, y) pt lies at (x, -y) / kPointsPerMm, so that the model's
// cairo back end at kPointsPerMm with no offset draws it where laid out.
Drawing dimension_drawing(cairo_t* cr, const DimensionLayout& layout, const std::string& text);

}  // namespace kalven::figures
