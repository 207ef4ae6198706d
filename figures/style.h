// The look of every figure: series colours and dashes, fonts and line widths.
#pragma once

#include <array>
#include <cstddef>

namespace kalven::figures {

struct Colour {
  double red;  // 0 to 1, as are green and blue
  double green;
  double blue;
};

enum class MarkerShape { circle, square, triangle, diamond };

// How one data series is drawn. Colour and dash pattern both differ from
// series to series, so lines stay apart in grey print and for colour-blind readers.
struct LineStyle {
  Colour colour;
  std::array<double, 4> dash_pt;  // on, off, on, off lengths; the first dash_count used
  std::size_t dash_count;         // 0: solid
  MarkerShape marker;             // for points marked on the series
};

// Series styles in order of use. Colours: the Okabe-Ito palette (Okabe and
// Ito, "Color Universal Design", 2008) without its yellow, which is too pale on white.
inline constexpr std::array<LineStyle, 6> kSeriesStyles = {{
    {{0.000, 0.447, 0.698}, {}, 0, MarkerShape::circle},                           // blue, solid
    {{0.835, 0.369, 0.000}, {7.0, 3.0}, 2, MarkerShape::square},                   // vermilion, dashed
    {{0.000, 0.620, 0.451}, {7.0, 2.5, 1.5, 2.5}, 4, MarkerShape::triangle},      // bluish green, dash-dot
    {{0.800, 0.475, 0.655}, {1.5, 2.0}, 2, MarkerShape::diamond},                  // reddish purple, dotted
    {{0.902, 0.624, 0.000}, {12.0, 3.0}, 2, MarkerShape::circle},                  // orange, long dash
    {{0.000, 0.000, 0.000}, {12.0, 2.5, 1.5, 2.5}, 4, MarkerShape::square},       // black, long dash-dot
}};

inline const LineStyle& series_style(std::size_t index) { return kSeriesStyles[index % kSeriesStyles.size()]; }

inline constexpr Colour kInk = {0.10, 0.10, 0.10};        // text, frames, outlines
inline constexpr Colour kGridInk = {0.82, 0.82, 0.82};    // grid lines, behind the data
inline constexpr Colour kLevelInk = {0.35, 0.35, 0.35};   // marked levels (-3 dB, -10 dB)
inline constexpr Colour kPaper = {1.0, 1.0, 1.0};         // label backgrounds

// Line widths, pt.
inline constexpr double kSeriesLineWidthPt = 1.6;
inline constexpr double kFrameLineWidthPt = 0.8;
inline constexpr double kGridLineWidthPt = 0.5;
inline constexpr double kLevelLineWidthPt = 0.9;
inline constexpr double kOutlineLineWidthPt = 1.2;   // to-scale outlines
inline constexpr double kThinLineWidthPt = 0.5;      // dimension and extension lines
inline constexpr std::array<double, 2> kLevelDashPt = {4.0, 2.5};

// Lengths, pt.
inline constexpr double kTickLengthPt = 4.0;
inline constexpr double kTextGapPt = 4.0;        // between a label and what it names
inline constexpr double kMarkerSizePt = 6.0;     // across a marker
inline constexpr double kLegendSamplePt = 28.0;  // length of a legend's line sample

// Font sizes, pt: 9 pt and up stays legible on an A4 or Letter page.
enum class FontRole { title, heading, axis_title, tick_label, legend, note };

struct FontSpec {
  double size_pt;
  bool bold;
};

inline constexpr FontSpec font_spec(FontRole role) {
  switch (role) {
    case FontRole::title: return {14.0, true};
    case FontRole::heading: return {11.0, true};
    case FontRole::axis_title: return {10.5, false};
    case FontRole::tick_label: return {9.5, false};
    case FontRole::legend: return {9.5, false};
    case FontRole::note: return {9.5, false};
  }
  return {10.0, false};
}

}  // namespace kalven::figures
