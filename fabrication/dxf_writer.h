// DXF output of a drawing, through dxflib.
#pragma once

#include <string>

#include "figures/vector_drawing.h"

namespace kalven::fabrication {

// Layer names in the DXF, one per drawing layer.
inline constexpr const char* kCutLayerName = "CUT";
inline constexpr const char* kFoldLayerName = "FOLD";
inline constexpr const char* kLabelLayerName = "LABEL";

// Writes the drawing to a DXF file in mm, as AutoCAD R12 (AC1009) so that
// strict and old readers open it: the HEADER, TABLES (VPORT, LTYPE, LAYER,
// STYLE, VIEW, UCS, APPID, DIMSTYLE), BLOCKS and ENTITIES sections; closed
// outlines as POLYLINE/VERTEX/SEQEND, circles, TEXT; cut lines on CUT, fold
// lines on FOLD (dashed), everything else on LABEL. Throws
// std::runtime_error, naming `path`, when the file cannot be opened or is not
// written whole (dxflib reports no write failure: the file is checked once
// written).
void write_dxf(const std::string& path, const figures::Drawing& drawing);

}  // namespace kalven::fabrication
