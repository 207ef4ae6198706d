/*
 * Lays out and draws a column of panels over one x range. Sizes are settled in a fixed order,
 * since each tick fit needs the length of its axis and the y labels take width from the plot:
 * title, panel height, legend room, y ticks with the left room, plot width, x ticks. The widest
 * left and legend rooms apply to every panel, so the plot areas line up. A second pass draws each
 * panel and collects its transform and paths in the returned record.
 */
#include "figures/sweep_figure.h"

#include <algorithm>
#include <stdexcept>

#include "figures/axes.h"
#include "figures/legend.h"
#include "figures/page.h"
#include "figures/style.h"

namespace kalven::figures {

namespace {

constexpr double kPanelGapPt = 14.0;   // between stacked panels
constexpr double kLegendGapPt = 10.0;  // between a plot area and its legend
constexpr Range kRangeWithoutData = {0.0, 1.0};
// Data closer to a frame edge than this fraction of the axis span counts as on it.
constexpr double kOnFrameFraction = 0.005;

// A line running along the frame cannot be seen: where a panel's data reach
// an end of its axis, the axis gets one more step there.
TickScale clear_of_frame(TickScale ticks, Range data) {
  // Taken before either end moves, so both ends are tested against the same distance. With ticks
  // from 0 to 10 by 2 it is 0.05: data from 0.02 to 7 turn the axis into -2 to 10.
  const double near = kOnFrameFraction * ticks.range.span();
  if (data.min - ticks.range.min < near) ticks.range.min -= ticks.step;
  if (ticks.range.max - data.max < near) ticks.range.max += ticks.step;
  return ticks;
}

// Styles go by position in the panel, the index the drawing loop also passes to series_style, so
// legend samples match their lines.
std::vector<LegendEntry> legend_of(const SweepPanel& panel) {
  std::vector<LegendEntry> entries;
  for (std::size_t i = 0; i < panel.series.size(); ++i)
    entries.push_back({panel.series[i].label, series_style(i)});
  return entries;
}

Range shared_x_extent(const SweepFigure& figure) {
  std::optional<Range> shared;
  for (const auto& panel : figure.panels)
    if (const auto extent = x_extent(panel.series)) {
      shared = shared ? Range{std::min(shared->min, extent->min), std::max(shared->max, extent->max)} : *extent;
    }
  return shared.value_or(kRangeWithoutData);
}

}  // namespace

SweepFigureRecord draw_sweep_figure(cairo_t* cr, const Rect& frame, const SweepFigure& figure) {
  if (figure.panels.empty()) throw std::invalid_argument("a sweep figure needs at least one panel");
  Drawing titles;
  const Rect body = draw_figure_title(cr, frame, figure.title, titles);
  const auto panel_count = static_cast<double>(figure.panels.size());

  // Heights first: they set the y ticks, whose labels set the left room.
  const double bottom_room = x_axis_room(cr, true, !figure.x_title.empty());
  // The x axis room comes off once, for the bottom panel: a 400 pt body with 36 pt of axis room
  // and three panels gives (400 - 36 - 28) / 3 = 112 pt each.
  const double panel_height = (body.height - bottom_room - kPanelGapPt * (panel_count - 1.0)) / panel_count;

  double legend_room = 0.0;
  for (const auto& panel : figure.panels) {
    const double width = legend_size(cr, legend_of(panel), LegendLayout::column).width;
    // A legend of zero width reserves no gap either.
    if (width > 0.0) legend_room = std::max(legend_room, kLegendGapPt + width);
  }
  std::vector<TickScale> y_ticks;
  double left_room = 0.0;
  for (const auto& panel : figure.panels) {
    const auto data = y_extent(panel.series);
    const TickScale ticks =
        fit_ticks(cr, data.value_or(kRangeWithoutData), AxisKind::linear, AxisDirection::vertical, panel_height);
    // The fallback range is not data, so it gets no extra step. The left room is measured after
    // this, because an added end tick can have a wider label.
    y_ticks.push_back(data ? clear_of_frame(ticks, *data) : ticks);
    left_room = std::max(left_room, y_axis_room(cr, y_ticks.back(), panel.y_title, panel_height));
  }
  const double plot_width = body.width - left_room - legend_room;
  const TickScale x_ticks =
      fit_ticks(cr, shared_x_extent(figure), AxisKind::linear, AxisDirection::horizontal, plot_width);

  SweepFigureRecord record{{}, std::move(titles)};
  for (std::size_t p = 0; p < figure.panels.size(); ++p) {
    const SweepPanel& panel = figure.panels[p];
    const bool bottom_panel = p + 1 == figure.panels.size();
    const Rect plot_area{body.x + left_room, body.y + static_cast<double>(p) * (panel_height + kPanelGapPt),
                         plot_width, panel_height};
    const AxesTransform transform{plot_area, x_ticks.range, y_ticks[p].range};
    draw_grid(cr, transform, x_ticks, y_ticks[p]);
    PanelRecord panel_record{transform, {}};
    for (std::size_t s = 0; s < panel.series.size(); ++s) {
      auto paths = draw_series(cr, transform, panel.series[s], series_style(s));
      std::move(paths.begin(), paths.end(), std::back_inserter(panel_record.paths));
    }
    draw_axes(cr, transform, x_ticks, y_ticks[p], {bottom_panel ? figure.x_title : "", panel.y_title}, bottom_panel);
    draw_legend(cr, {plot_area.right() + kLegendGapPt, plot_area.y}, legend_of(panel), LegendLayout::column);
    record.panels.push_back(std::move(panel_record));
  }
  return record;
}

}  // namespace kalven::figures
