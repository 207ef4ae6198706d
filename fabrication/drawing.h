// The cut sheets are drawn in figures' vector drawing model; these are its
// names as fabrication uses them. Its DXF back end lives in fabrication
// (dxf_writer.h), since dxflib is no dependency of figures.
#pragma once

#include "fabrication/horn_dimensions.h"
#include "figures/vector_drawing.h"

namespace kalven::fabrication {

using figures::box_meets_segment;
using figures::boxes_meet;
using figures::Box;
using figures::centred_text;
using figures::estimated_text_width_mm;
using figures::extent;
using figures::half_text_depth_mm;
using figures::place;
using figures::text_corners;
using figures::Circle;
using figures::Drawing;
using figures::kCapHeightPerEm;
using figures::kDescentPerCapHeight;
using figures::kMmPerInch;
using figures::Layer;
using figures::Polyline;
using figures::Text;
using figures::TextAlign;

}  // namespace kalven::fabrication
