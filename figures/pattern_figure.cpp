/*
 * Lays out and draws one set of angle and level curves twice, on rectangular axes and on a polar
 * grid, with shared keys below the polar plot. The input is checked first, then the title takes
 * its strip, and the keys are measured before either panel because their height limits the polar
 * plot. Each panel returns its transform together with the device points of what it drew, and
 * these records go back to the caller. Both panels take a plane's style from its index, as the
 * legend does, so the colours and dashes agree.
 */
#include "figures/pattern_figure.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "figures/axes.h"
#include "figures/legend.h"
#include "figures/page.h"
#include "figures/placement.h"
#include "figures/polar.h"
#include "figures/style.h"
#include "figures/text.h"
#include "figures/ticks.h"

namespace kalven::figures {

namespace {

constexpr double kColumnGapPt = 24.0;          // between the rectangular plot's labels and the polar column
constexpr double kPolarColumnShare = 0.46;     // of the frame's width
constexpr double kStackGapPt = 10.0;           // between the polar plot, the legend and the notes
constexpr double kPolarSpokeStepDeg = 30.0;
// About this many level circles (a 40 dB range gets one every 10 dB).
constexpr int kPolarLevelTicks = 5;
constexpr Range kAnglesWithoutData = {-180.0, 180.0};

// "−3 dB"; a level between whole decibels keeps one decimal ("−1.5 dB").
std::string level_label(double level_db) {
  return tick_label(level_db, std::nearbyint(level_db) == level_db ? 0 : 1) + " dB";
}

// Runs before anything is drawn, so a rejected figure leaves no ink. The negated comparison also
// refuses a NaN span, and the index test is what lets marked_angles() subscript the planes
// directly.
void check(const PatternFigure& figure) {
  if (!(figure.level_range_db.span() > 0.0)) throw std::invalid_argument("the level range of a pattern is empty");
  for (const auto& mark : figure.beamwidths)
    if (mark.plane >= figure.planes.size()) throw std::invalid_argument("a beamwidth names a missing plane");
}

// The angles of a beamwidth's two markers, +/- half the width, that lie
// where its plane's curve is drawn (within the x extent of its finite points).
std::vector<double> marked_angles(const PatternFigure& figure, const BeamwidthMark& mark) {
  // A plane without finite points has no extent and so gets no markers. For a curve from 0 to 90
  // deg, a width of 24 deg gives -12 and 12, of which only 12 is kept.
  const std::optional<Range> drawn = x_extent(std::span(&figure.planes[mark.plane], 1));
  std::vector<double> angles;
  for (const double angle : {-mark.width_deg / 2.0, mark.width_deg / 2.0}) {
    if (drawn && angle >= drawn->min && angle <= drawn->max) angles.push_back(angle);
  }
  return angles;
}

// Keeps the order of marked_levels_db, since draw_rectangular() pairs labels and levels by index.
std::vector<std::string> marked_level_labels(const PatternFigure& figure) {
  std::vector<std::string> labels;
  for (const double level : figure.marked_levels_db) labels.push_back(level_label(level));
  return labels;
}

PanelRecord draw_rectangular(cairo_t* cr, const Rect& area, const PatternFigure& figure) {
  const auto labels = marked_level_labels(figure);
  // The order of these steps matters. The room below fixes the plot's height, the height decides
  // the level ticks, their labels decide the room on the left, and only then is the width known
  // for fitting the angle ticks.
  const double bottom_room = x_axis_room(cr, true, !figure.angle_title.empty());
  const double right_room = level_label_room(cr, labels);
  const double plot_height = area.height - bottom_room;
  const TickScale y_ticks =
      fit_ticks(cr, figure.level_range_db, AxisKind::linear, AxisDirection::vertical, plot_height);
  const double left_room = y_axis_room(cr, y_ticks, figure.level_title, plot_height);
  const double plot_width = area.width - left_room - right_room;
  const TickScale x_ticks = fit_ticks(cr, x_extent(figure.planes).value_or(kAnglesWithoutData), AxisKind::angle_deg,
                                      AxisDirection::horizontal, plot_width);

  // The level range as given, not widened: the pattern's floor is the caller's choice.
  const TickScale levels{figure.level_range_db, y_ticks.step, y_ticks.decimals};
  // The angle axis takes the range that came with its ticks, while the level axis keeps the
  // caller's range.
  const AxesTransform transform{{area.x + left_room, area.y, plot_width, plot_height}, x_ticks.range,
                                figure.level_range_db};
  PanelRecord record{transform, {}};
  // Later strokes cover earlier ones: the grid lies under the marked levels, then come the curves
  // and markers, and the axes go on top.
  draw_grid(cr, transform, x_ticks, levels);
  for (std::size_t i = 0; i < figure.marked_levels_db.size(); ++i)
    record.paths.push_back(draw_level_mark(cr, transform, figure.marked_levels_db[i], labels[i]));
  for (std::size_t i = 0; i < figure.planes.size(); ++i) {
    auto paths = draw_series(cr, transform, figure.planes[i], series_style(i));
    std::move(paths.begin(), paths.end(), std::back_inserter(record.paths));
  }
  for (const auto& mark : figure.beamwidths) {
    // The entry is recorded even when neither marker is visible, so the record has one path per
    // beamwidth, possibly without points.
    DrawnPath markers{mark.text, {}};
    for (const double angle : marked_angles(figure, mark)) markers.device_points.push_back(transform.to_device({angle, mark.level_db}));
    for (const Point p : markers.device_points) draw_marker(cr, p, series_style(mark.plane));
    record.paths.push_back(std::move(markers));
  }
  draw_axes(cr, transform, x_ticks, levels, {figure.angle_title, figure.level_title}, true);
  return record;
}

// The angles the polar panel shows: the planes' own range, or the whole circle.
Range polar_angles(const PatternFigure& figure) {
  const std::optional<Range> drawn = x_extent(figure.planes);
  // The tolerance lets rounded data from -180 to 180 deg count as a full circle. A single angle
  // has zero span and would make no sector, so it also gets the whole circle.
  if (!drawn || drawn->span() >= 360.0 - 1e-9 || drawn->span() <= 0.0) return kWholeCircleDeg;
  return *drawn;
}

PolarPanelRecord draw_polar(cairo_t* cr, const Rect& area, const PatternFigure& figure) {
  const Range angles = polar_angles(figure);
  const PolarTransform transform = fitted_polar(area, polar_label_room(cr), angles, figure.level_range_db);
  const TickScale ticks = nice_scale(figure.level_range_db, kPolarLevelTicks);
  // Only the step and decimals come from the rounded scale. The range stays the caller's, so the
  // rim lies at the given maximum level.
  const TickScale levels{figure.level_range_db, ticks.step, ticks.decimals};

  PolarPanelRecord record{transform, {}};
  draw_polar_grid(cr, transform, levels, kPolarSpokeStepDeg, angles);
  // Collects what the labels must avoid. Curves and markers have to be added before the first
  // label is placed, or a label could settle on top of them.
  Obstacles obstacles;
  for (std::size_t i = 0; i < figure.planes.size(); ++i) {
    for (auto& path : draw_polar_series(cr, transform, figure.planes[i], series_style(i))) {
      obstacles.add_polyline(path.device_points);
      record.paths.push_back(std::move(path));
    }
  }
  for (const auto& mark : figure.beamwidths) {
    DrawnPath markers{mark.text, {}};
    for (const double angle : marked_angles(figure, mark)) markers.device_points.push_back(transform.to_device(angle, mark.level_db));
    for (const Point p : markers.device_points) {
      draw_marker(cr, p, series_style(mark.plane));
      // Growing an empty rectangle by half the marker size gives a square of the full size centred
      // on the marker.
      obstacles.add_box(Rect{p.x, p.y, 0.0, 0.0}.grown(kMarkerSizePt / 2.0));
    }
    record.paths.push_back(std::move(markers));
  }
  // Adds its own label boxes to the obstacles, which keeps the marked-level labels below clear of
  // them where a free place exists.
  draw_polar_level_labels(cr, transform, levels, angles, obstacles);
  const auto grid_levels = levels.values();
  for (const double level : figure.marked_levels_db) {
    // A marked level on a grid circle is already labelled there.
    const bool on_grid = std::any_of(grid_levels.begin(), grid_levels.end(),
                                     [&](double grid) { return std::abs(grid - level) < 1e-9 * levels.step; });
    // The dashed line is drawn and recorded in either case; only the text is left out on a grid
    // circle.
    record.paths.push_back(draw_polar_level_mark(cr, transform, level, level_label(level),
                                                 on_grid ? LevelLabel::omitted : LevelLabel::written, angles,
                                                 obstacles));
  }
  return record;
}

}  // namespace

PatternFigureRecord draw_pattern_figure(cairo_t* cr, const Rect& frame, const PatternFigure& figure) {
  check(figure);
  Drawing titles;
  const Rect body = draw_figure_title(cr, frame, figure.title, titles);

  std::vector<LegendEntry> legend;
  for (std::size_t i = 0; i < figure.planes.size(); ++i) legend.push_back({figure.planes[i].label, series_style(i)});
  std::vector<std::string> notes;
  for (const auto& mark : figure.beamwidths) notes.push_back(mark.text);
  const Size legend_box = legend_size(cr, legend, LegendLayout::row);
  const Size notes_box = note_box_size(cr, notes);
  // A key that is not shown takes neither height nor gap: a 20 pt legend without notes needs 30
  // pt.
  const double keys_height = (legend_box.height > 0.0 ? legend_box.height + kStackGapPt : 0.0) +
                             (notes_box.height > 0.0 ? notes_box.height + kStackGapPt : 0.0);

  // The polar plot and its keys, centred in the right-hand column.
  const double polar_width = body.width * kPolarColumnShare;
  // The height that suits the column's width is capped by what the keys leave free, so a low frame
  // shrinks the plot instead of pushing the keys out.
  const double polar_height =
      std::min(fitted_polar_height(polar_width, polar_label_room(cr), polar_angles(figure)), body.height - keys_height);
  // Half the spare height goes above: a body of 500 pt with a 300 pt plot and 60 pt of keys starts
  // the column 70 pt down.
  const double column_top = body.y + (body.height - polar_height - keys_height) / 2.0;
  const Rect polar_area{body.right() - polar_width, column_top, polar_width, polar_height};
  // Of a body 736 pt wide, the polar column takes 338.56 pt and the gap 24, which leaves 373.44 pt
  // here.
  const Rect rectangular_area{body.x, body.y, body.width - polar_width - kColumnGapPt, body.height};

  // Braced initialisers are evaluated left to right, so the rectangular panel is drawn before the
  // polar one.
  PatternFigureRecord record{draw_rectangular(cr, rectangular_area, figure), draw_polar(cr, polar_area, figure),
                             std::move(titles)};

  double keys_top = polar_area.bottom() + kStackGapPt;
  if (legend_box.height > 0.0) {
    draw_legend(cr, {polar_area.centre().x - legend_box.width / 2.0, keys_top}, legend, LegendLayout::row);
    keys_top += legend_box.height + kStackGapPt;
  }
  // Without a legend keys_top has not moved, and the notes stand directly under the plot. Without
  // notes the call draws nothing.
  draw_note_box(cr, {polar_area.centre().x - notes_box.width / 2.0, keys_top}, notes);
  return record;
}

}  // namespace kalven::figures
