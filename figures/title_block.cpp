/*
 * Lays out a ruled table of texts and a ticked bar as plain data; nothing is drawn here. Each part
 * is built around its own (0, 0), the table growing down from it and the bar running right, so a
 * caller moves it by an offset. Column widths come from the text width estimate, so no canvas is
 * needed.
 */
#include "figures/title_block.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kalven::figures {
namespace {

constexpr double kTitleRowMm = 5.0;    // height of a title block row
constexpr double kTitlePadMm = 1.5;    // text inset in a title block cell
constexpr double kBarTextGapMm = 1.2;  // between the bar and its values
constexpr double kMajorTickMm = 3.0;
constexpr double kMinorTickMm = 1.5;

Text label_text(Point at, TextAlign align, std::string text) {
  return {at, kLabelTextHeightMm, 0.0, align, std::move(text)};
}

Polyline label_line(Point from, Point to) { return {{from, to}, false, Layer::label}; }

}  // namespace

Drawing title_block(const std::string& header, std::span<const TitleRow> rows) {
  const auto width_of = [](const std::string& s) {
    return estimated_text_width_mm(label_text({}, TextAlign::left, s)) + 2 * kTitlePadMm;
  };
  double label_width = 0.0;
  double value_width = 0.0;
  for (const TitleRow& row : rows) {
    label_width = std::max(label_width, width_of(row.label));
    value_width = std::max(value_width, width_of(row.value));
  }
  // A header wider than both columns widens the block; the extra room goes to the values, as the
  // column rule stays at label_width.
  const double width = std::max(label_width + value_width, width_of(header));
  const double height = kTitleRowMm * static_cast<double>(rows.size() + 1);
  // Centres the capitals in a row: (5 - 2) / 2 = 1.5 mm, so the header's baseline is at -3.5 and
  // the first row's at -8.5.
  const double baseline_in_row = (kTitleRowMm - kLabelTextHeightMm) / 2;

  Drawing block;
  block.lines.push_back({{{0.0, -height}, {width, -height}, {width, 0.0}, {0.0, 0.0}}, true, Layer::label});
  // The column rule stops under the header; without rows it would have no length.
  if (!rows.empty()) block.lines.push_back(label_line({label_width, -height}, {label_width, -kTitleRowMm}));
  block.texts.push_back(label_text({kTitlePadMm, -kTitleRowMm + baseline_in_row}, TextAlign::left, header));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double row_top = -kTitleRowMm * static_cast<double>(i + 1);
    block.lines.push_back(label_line({0.0, row_top}, {width, row_top}));
    const double baseline = row_top - kTitleRowMm + baseline_in_row;
    block.texts.push_back(label_text({kTitlePadMm, baseline}, TextAlign::left, rows[i].label));
    block.texts.push_back(label_text({label_width + kTitlePadMm, baseline}, TextAlign::left, rows[i].value));
  }
  return block;
}

Drawing scale_bar(const ScaleBarStyle& style, double paper_mm_per_unit) {
  const double length_mm = style.length * paper_mm_per_unit;
  Drawing bar;
  bar.lines.push_back(label_line({0.0, 0.0}, {length_mm, 0.0}));
  // Rounded, not cut off: 0.3 / 0.1 comes out just below 3 in floating point and would lose a
  // tick.
  const int ticks = static_cast<int>(std::lround(style.length / style.tick));
  for (int i = 0; i <= ticks; ++i) {
    const double x = length_mm * i / ticks;
    const bool labelled = i % style.ticks_per_label == 0;
    bar.lines.push_back(label_line({x, 0.0}, {x, labelled ? kMajorTickMm : kMinorTickMm}));
    if (!labelled) continue;
    char value[48];
    std::snprintf(value, sizeof value, "%g %s", style.length * i / ticks, style.unit_name);
    // The baseline lies 3.2 mm down, which leaves 1.2 mm between the bar and the capitals' tops.
    bar.texts.push_back(label_text({x, -kBarTextGapMm - kLabelTextHeightMm}, TextAlign::centre, value));
  }
  return bar;
}

}  // namespace kalven::figures
