/*
 * Draws synthetic sweep, pattern and horn figures and compares the paths in the returned records
 * with positions computed again here from the data and a panel's own ranges and area. The sample_
 * functions supply the figures, and the expected_on_ functions repeat the mapping without calling
 * the library's. Drawn paths are found by label, so the texts in the sample data double as lookup
 * keys and must match the record exactly. Geometry tests draw on an in-memory cairo surface; the
 * file tests go through Canvas, which must be finished before its output is read back. Smaller
 * tests check ticks, labels, obstacles, legends and dimensions against values worked by hand.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <algorithm>
#include <numbers>
#include <stdexcept>
#include <string>

#include "figures/axes.h"
#include "figures/canvas.h"
#include "figures/dimension.h"
#include "figures/drawing_figure.h"
#include "figures/legend.h"
#include "figures/page.h"
#include "figures/pattern_figure.h"
#include "figures/placement.h"
#include "figures/sweep_figure.h"
#include "figures/text.h"
#include "figures/ticks.h"

namespace kalven::figures {
namespace {

namespace fs = std::filesystem;

// ---- Synthetic data: a horn-like sweep, patterns and outline ----

constexpr double kPi = std::numbers::pi;
// Stands for a value that was not computed in the sweep, and for invalid input where a scale or a
// drawing has to refuse it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gain 18-22 dB, beamwidths 20-57 deg and phase centres 30-55 mm over 10-14
// GHz, with the gain at 12 GHz not computed (NaN).
SweepFigure sample_sweep() {
  // These labels are the keys by which drawn_points finds the paths. "E plane" and "H plane" name
  // the phase-centre curves while the beamwidths add a level to theirs; the comparison is exact
  // and made within one panel, so they do not mix.
  Series gain{"Gain", {}}, e3{"E plane, 3 dB", {}}, h3{"H plane, 3 dB", {}}, e10{"E plane, 10 dB", {}},
      h10{"H plane, 10 dB", {}}, e_centre{"E plane", {}}, h_centre{"H plane", {}};
  // Seventeen points in steps of 0.25, which binary floating point holds exactly: the band ends at
  // precisely 10.0 and 14.0, and the sweep test can compare the axis limits with EXPECT_EQ.
  for (int step = 0; step <= 16; ++step) {
    const double f = 10.0 + 0.25 * step;
    // Step 8 is 10 + 0.25 * 8 = 12 GHz. The gap lies inside the band, so the gain splits into two
    // runs of eight points, steps 0 to 7 and 9 to 16; at either end it would just shorten a single
    // run.
    gain.points.push_back({f, step == 8 ? kNaN : 18.2 + 0.95 * (f - 10.0) - 0.03 * (f - 10.0) * (f - 10.0)});
    // Beamwidths fall as 1/f: this one runs from 28.8 deg at 10 GHz to 20.6 deg at 14 GHz, and the
    // widest, the H plane at 10 dB, starts at 56.4 deg.
    e3.points.push_back({f, 288.0 / f});
    h3.points.push_back({f, 306.0 / f});
    e10.points.push_back({f, 528.0 / f});
    h10.points.push_back({f, 564.0 / f});
    e_centre.points.push_back({f, 30.0 + 3.0 * (f - 10.0)});
    h_centre.points.push_back({f, 55.0 - 4.0 * (f - 10.0)});
  }
  // The records hold their panels in this order, and the sweep test pairs panel and record by
  // index.
  return {"Sweep", "Frequency (GHz)",
          {{"Gain (dB)", {gain}}, {"Beamwidth (deg)", {e3, h3, e10, h10}}, {"Phase centre (mm)", {e_centre, h_centre}}}};
}

// Uniform-aperture (sinc) E plane and cosine-aperture H plane, -180 to 180
// deg in 2 deg steps: nulls and side lobes fall far below the -40 dB floor.
PatternFigure sample_pattern() {
  Series e{"E plane", {}}, h{"H plane", {}};
  // Gives 181 points per plane, with 0 and +-90 deg among them, so a cut to the front half keeps
  // its end points.
  for (int degree = -180; degree <= 180; degree += 2) {
    // The sine makes the pattern repeat behind the horn: at +-180 deg it is practically zero again
    // and the level returns to 0 dB, so the back half has a main lobe too.
    const double s = std::sin(degree * kPi / 180.0);
    const double u = 6.7 * s;
    const double v = 8.2 * s;
    // At 0 deg u is exactly zero and sin(u)/u would be 0/0; the limit is 1.
    const double uniform = u == 0.0 ? 1.0 : std::sin(u) / u;
    // This is 0/0 at v = pi/2, reached where the sine is 1.5708 / 8.2 = 0.1916, about 11.04 deg.
    // The even-degree grid steps over that angle; a change to 8.2 or to the step has to keep clear
    // of it.
    const double taper = std::cos(v) / (1.0 - std::pow(2.0 * v / kPi, 2.0));
    // The floor of 1e-9 is -180 dB and keeps a null from giving log10(0), minus infinity. With all
    // points finite, the tests can expect as many drawn points as there are data points.
    e.points.push_back({double(degree), 20.0 * std::log10(std::max(std::abs(uniform), 1e-9))});
    h.points.push_back({double(degree), 20.0 * std::log10(std::max(std::abs(taper), 1e-9))});
  }
  // A beamwidth starts with the index of its plane in the list before it, then level, full width
  // and text. A width of 23.6 deg is marked from -11.8 to +11.8 deg, and 45.3 deg from -22.65 to
  // +22.65 deg.
  return {"Pattern", "Angle (deg)", "Relative level (dB)", {e, h}, {-40.0, 0.0}, {-3.0, -10.0},
          {{0, -3.0, 23.6, "E plane, 3 dB: 23.6\u00b0"}, {1, -10.0, 45.3, "H plane, 10 dB: 45.3\u00b0"}}};
}

// A pyramidal horn 129 mm long, 116 x 79 mm mouth, 23 x 10 mm throat.
DrawingFigure sample_drawing() {
  const double mouth_h = 116.0, mouth_e = 79.0, throat_h = 23.0, throat_e = 10.0, length = 129.0;
  // Builds a closed trapezoid about y = 0 with the throat at x = 0 and the mouth at x = length.
  // The view's title is also the label of its outline path, and a dimension's text the label of
  // its path. Both are looked up within one view, so the two views can use the same texts.
  const auto view = [&](const char* title, double mouth, double throat) {
    return DrawingView{title,
                       {{{{0, -throat / 2}, {length, -mouth / 2}, {length, mouth / 2}, {0, throat / 2}}, true}},
                       {{{length, mouth / 2}, {length, -mouth / 2}, 10.0, "116.0 mm"},
                        {{0, -throat / 2}, {0, throat / 2}, 10.0, "10.0 mm"},
                        {{length, -mouth / 2}, {0, -throat / 2}, 10.0, "129.0 mm", Measure::horizontal}}};
  };
  // The last value is the size of one model unit in millimetres; the coordinates above are
  // therefore plain millimetres.
  return {"Horn",
          {view("Top view (H plane)", mouth_h, throat_h), view("Side view (E plane)", mouth_e, throat_e)},
          "Horn drawing",
          {{"Mouth", "116.0 x 79.0 mm"}, {"Throat", "23.0 x 10.0 mm"}},
          "mm",
          1.0};
}

// ---- Independent mappings: from a panel's ranges and area alone ----

Point expected_on_axes(const AxesTransform& axes, Point data) {
  // Linear and without clamping: a value outside the range maps outside the plot area. A level of
  // -60 dB on a -40 to 0 dB axis has up = -0.5 and lands half a plot height below the bottom edge.
  const double across = (data.x - axes.x.min) / (axes.x.max - axes.x.min);
  const double up = (data.y - axes.y.min) / (axes.y.max - axes.y.min);
  // Page y grows downwards while data y grows upwards, hence 1 - up: the range's maximum falls on
  // the top edge.
  return {axes.plot_area.x + across * axes.plot_area.width,
          axes.plot_area.y + (1.0 - up) * axes.plot_area.height};
}

// 0 deg straight up, clockwise; levels clamped to the ring between centre and rim.
Point expected_on_polar(const PolarTransform& polar, double angle_deg, double level_db) {
  // On a -40 to 0 dB scale, -3 dB lies at 37/40 = 0.925 of the radius. Without the clamp a level
  // below the floor would have a negative radius and appear on the opposite side of the centre.
  const double level = std::min(std::max(level_db, polar.level_db.min), polar.level_db.max);
  const double r = polar.radius_pt * (level - polar.level_db.min) / (polar.level_db.max - polar.level_db.min);
  return {polar.centre.x + r * std::sin(angle_deg * kPi / 180.0), polar.centre.y - r * std::cos(angle_deg * kPi / 180.0)};
}

// Room for rounding alone, since test and library may evaluate the same mapping in a different
// order.
constexpr double kPageTolerancePt = 1e-9;

// Uses non-fatal checks, so a caller's loop continues past a bad point. A failure is reported at
// these lines, and the SCOPED_TRACE of the caller tells which series it belongs to.
void expect_near(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, kPageTolerancePt);
  EXPECT_NEAR(actual.y, expected.y, kPageTolerancePt);
}

// The points of every path with this label, in drawing order.
std::vector<Point> drawn_points(const std::vector<DrawnPath>& paths, const std::string& label, int* path_count = nullptr) {
  // Paths are joined end to end, so breaks between them vanish from the result; a caller that
  // cares about breaks asks for path_count. A label that was not drawn gives an empty list and a
  // count of zero, not an error.
  std::vector<Point> points;
  int count = 0;
  for (const auto& path : paths)
    if (path.label == label) {
      points.insert(points.end(), path.device_points.begin(), path.device_points.end());
      ++count;
    }
  if (path_count != nullptr) *path_count = count;
  return points;
}

// The vertices a drawing should contain, in data order: a point with either coordinate NaN or
// infinite has no place on the page.
std::vector<Point> finite_points(const Series& series) {
  std::vector<Point> points;
  for (const Point p : series.points)
    if (std::isfinite(p.x) && std::isfinite(p.y)) points.push_back(p);
  return points;
}

// Touching edges count as inside, and a box without width or height is allowed. There is no
// tolerance here; callers grow a rectangle where rounding could matter.
bool inside(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() && inner.bottom() <= outer.bottom();
}

// A surface that keeps the drawing in memory: for figures whose record is checked.
class RecordingSurface : public ::testing::Test {
 protected:
  // A null extent makes the recording surface unbounded, so no page size has to be given.
  // GoogleTest builds a new fixture for each test, so state left in a cairo context does not reach
  // the next one.
  RecordingSurface()
      : surface_(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr)), cr_(cairo_create(surface_)) {}
  ~RecordingSurface() override {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  // Has to stay declared before cr_: members are initialised in the order of declaration, and the
  // context is created from this surface.
  cairo_surface_t* surface_;
  cairo_t* cr_;
  const Rect frame_ = inside_margins(kLandscapePage);
};

// ---- Nice ticks ----

TEST(NiceNumber, RoundsToOneTwoFiveTimesAPowerOfTen) {
  struct Case {
    double x;
    NiceRounding rounding;
    double nice;
  };
  // Heckbert's thresholds: nearest takes 1 below 1.5, 2 below 3, 5 below 7;
  // up takes the smallest of 1, 2, 5, 10 not below the fraction.
  const Case cases[] = {
      {1.4, NiceRounding::nearest, 1.0},   {1.5, NiceRounding::nearest, 2.0},   {2.9, NiceRounding::nearest, 2.0},
      {300.0, NiceRounding::nearest, 500.0}, {6.9, NiceRounding::nearest, 5.0}, {7.0, NiceRounding::nearest, 10.0},
      {0.0734, NiceRounding::nearest, 0.1}, {12.5, NiceRounding::nearest, 10.0}, {1.0, NiceRounding::up, 1.0},
      {1.01, NiceRounding::up, 2.0},        {2.0, NiceRounding::up, 2.0},         {2.1, NiceRounding::up, 5.0},
      {5.1, NiceRounding::up, 10.0},        {45.0, NiceRounding::up, 50.0},       {360.0, NiceRounding::up, 500.0},
      {0.074, NiceRounding::up, 0.1},
  };
  // The fraction decides and the power of ten is put back: 0.0734 is 7.34e-2, which rounds to
  // 10e-2 = 0.1, and 360 rounded up is 3.6e2, giving 500. Values right on a threshold, such as
  // 1.5, 300 and 7.0, go to the larger number.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    // The tolerance is relative because the results run from 0.1 to 500.
    EXPECT_NEAR(nice_number(c.x, c.rounding), c.nice, c.nice * 1e-12);
  }
}

TEST(NiceScale, WidensTheDataToWholeNiceSteps) {
  struct Case {
    Range data;
    // A wish, not a promise: -0.35 to 0.35 asks for 4 ticks and gets 3 (-0.5, 0, 0.5), while 0.013
    // to 0.087 asks for 5 and gets 6.
    int target_ticks;
    Range range;
    double step;
    // Digits needed to write the step itself: 2 for 0.02, 1 for 0.5 and none for 10.
    int decimals;
  };
  // Worked by hand from Heckbert's loose labelling: span rounded up to a nice
  // number, step the nice number nearest span / (ticks - 1).
  const Case cases[] = {
      {{10.0, 14.0}, 5, {10.0, 14.0}, 1.0, 0},       // 4 -> 5, 1.25 -> 1
      {{18.2, 21.5}, 5, {18.0, 22.0}, 1.0, 0},       // 3.3 -> 5, 1.25 -> 1
      {{20.6, 56.4}, 5, {20.0, 60.0}, 10.0, 0},      // 35.8 -> 50, 12.5 -> 10
      {{-40.0, 0.0}, 5, {-40.0, 0.0}, 10.0, 0},      // 40 -> 50, 12.5 -> 10
      {{0.013, 0.087}, 5, {0.0, 0.1}, 0.02, 2},      // 0.074 -> 0.1, 0.025 -> 0.02
      {{-0.35, 0.35}, 4, {-0.5, 0.5}, 0.5, 1},       // 0.7 -> 1, 0.333 -> 0.5
      {{20.0, 20.0}, 5, {18.0, 22.0}, 1.0, 0},       // no width: +/-10 % first
      {{0.0, 0.0}, 5, {-1.0, 1.0}, 0.5, 1},          // no width at zero: +/-1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.data.min << " to " << c.data.max);
    // For 18.2 to 21.5 the span 3.3 rounds up to 5, and 5 / 4 = 1.25 gives a step of 1; the ends
    // then move outwards to the whole steps 18 and 22.
    const TickScale ticks = nice_scale(c.data, c.target_ticks);
    EXPECT_NEAR(ticks.range.min, c.range.min, 1e-12);
    EXPECT_NEAR(ticks.range.max, c.range.max, 1e-12);
    EXPECT_NEAR(ticks.step, c.step, 1e-15);
    EXPECT_EQ(ticks.decimals, c.decimals);
  }
  // A NaN bound and a reversed range are refused, in contrast to equal bounds, which the last two
  // cases show being widened.
  EXPECT_THROW(nice_scale({0.0, kNaN}, 5), std::invalid_argument);
  EXPECT_THROW(nice_scale({1.0, 0.0}, 5), std::invalid_argument);
}

TEST(AngleScale, CountsInProtractorSteps) {
  struct Case {
    Range data;
    // A hard limit that may be met exactly, unlike the target of nice_scale: -40 to 60 in steps of
    // 10 uses all 10 intervals allowed.
    int max_intervals;
    Range range;
    double step;
  };
  // The smallest step that fits wins. For -180 to 180 with 8 intervals, 30 deg would need 12, so
  // 45 deg is taken; with 12 allowed, 30 deg fits.
  const Case cases[] = {
      {{-180.0, 180.0}, 8, {-180.0, 180.0}, 45.0},   // 30 deg would need 12 intervals
      {{-180.0, 180.0}, 12, {-180.0, 180.0}, 30.0},
      {{-90.0, 90.0}, 6, {-90.0, 90.0}, 30.0},
      {{-37.0, 52.0}, 10, {-40.0, 60.0}, 10.0},      // 15 deg: -45..60, 7 intervals, but 10 deg fits first
      {{0.0, 3600.0}, 4, {0.0, 3600.0}, 900.0},      // past the table: 10 x 90 deg
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.data.min << " to " << c.data.max);
    const TickScale ticks = angle_scale(c.data, c.max_intervals);
    EXPECT_DOUBLE_EQ(ticks.range.min, c.range.min);
    EXPECT_DOUBLE_EQ(ticks.range.max, c.range.max);
    EXPECT_DOUBLE_EQ(ticks.step, c.step);
  }
}

TEST(TickScale, ValuesAreTheWholeMultiplesInsideTheRange) {
  // The lower end is not a multiple of the step, so counting up from it would give -35, -25 and so
  // on. Ticks have to be multiples of 10, and the first one inside is -30.
  const TickScale floor_not_on_a_step{{-35.0, 0.0}, 10.0, 0};
  const std::vector<double> expected = {-30.0, -20.0, -10.0, 0.0};
  EXPECT_EQ(floor_not_on_a_step.values(), expected);
  const auto fine = nice_scale({0.013, 0.087}, 5).values();
  // The six are 0, 0.02, 0.04, 0.06, 0.08 and 0.1. The top one sits on the end of the range, where
  // rounding in 0.1 / 0.02 could drop it and leave five.
  ASSERT_EQ(fine.size(), 6u);
  EXPECT_NEAR(fine.back(), 0.1, 1e-15);
}

TEST(TickLabel, WritesATrueMinusAndNoNegativeZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // The sign has to be settled after rounding: -0.0004 with two decimals becomes "0.00", while
  // -0.5 with one keeps its minus. The minus is U+2212, not a hyphen, which matters to anyone
  // searching for a label.
  const Case cases[] = {
      {-3.0, 0, "\u22123"}, {-0.5, 1, "\u22120.5"}, {2.5, 1, "2.5"},   {-0.0004, 2, "0.00"},
      {-0.0, 0, "0"},       {0.1 + 0.2, 1, "0.3"},   {12.0, 0, "12"}, {-1e-17, 1, "0.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tick_label(c.value, c.decimals), c.text);
  }
}

TEST_F(RecordingSurface, FittedTickLabelsKeepClearOfEachOther) {
  // The same data on a short, a middling and a long axis: the shorter it is, the fewer labels of
  // "12000" width fit side by side.
  for (const double length_pt : {60.0, 150.0, 600.0}) {
    SCOPED_TRACE(length_pt);
    const TickScale ticks = fit_ticks(cr_, {0.0, 12000.0}, AxisKind::linear, AxisDirection::horizontal, length_pt);
    const auto values = ticks.values();
    // Fatal, because with fewer than two ticks the loop below would compare nothing and pass.
    ASSERT_GE(values.size(), 2u);
    EXPECT_LE(ticks.range.min, 0.0);
    EXPECT_GE(ticks.range.max, 12000.0);
    // Distance between neighbouring ticks on the page: a step of 2000 over a span of 12000 on 600
    // pt would be 100 pt.
    const double interval_pt = length_pt / ticks.range.span() * ticks.step;
    for (std::size_t i = 1; i < values.size(); ++i) {
      // Labels are taken as centred on their ticks, so two neighbours are clear of each other when
      // the ticks are further apart than half of one width plus half of the other.
      const double half_widths = (text_size(cr_, FontRole::tick_label, tick_label(values[i - 1], ticks.decimals)).width +
                                  text_size(cr_, FontRole::tick_label, tick_label(values[i], ticks.decimals)).width) /
                                 2.0;
      EXPECT_GT(interval_pt, half_widths) << "labels " << values[i - 1] << " and " << values[i] << " overlap";
    }
  }
}

// ---- Placement, legend, dimensions ----

TEST(Obstacles, CountSegmentsThroughABoxEvenWithBothEndsOutside) {
  Obstacles obstacles;
  // The box below covers x 5 to 15 and y 0 to 10. Neither end of this line lies in it, so a test
  // of end points alone would miss the crossing.
  const std::vector<Point> crossing = {{0.0, 5.0}, {20.0, 5.0}};    // straight through
  const std::vector<Point> passing = {{0.0, 12.0}, {20.0, 12.0}};   // parallel, below
  const std::vector<Point> corner = {{0.0, 8.0}, {8.0, 0.0}};       // cuts the top-left corner
  obstacles.add_polyline(crossing);
  obstacles.add_polyline(passing);
  const Rect box{5.0, 0.0, 10.0, 10.0};
  EXPECT_EQ(obstacles.hits(std::vector<Rect>{box}), 1);
  // Obstacles add up, so the expected counts build on one another. The corner line x + y = 8
  // enters the box at (5, 3) and leaves it at (8, 0), which raises the count to 2.
  obstacles.add_polyline(corner);
  EXPECT_EQ(obstacles.hits(std::vector<Rect>{box}), 2);
  // Overlaps the box by a 1 x 1 patch, from (14, 9) to (15, 10), and counts as one more hit.
  obstacles.add_box({14.0, 9.0, 5.0, 5.0});
  EXPECT_EQ(obstacles.hits(std::vector<Rect>{box}), 3);
}

TEST(ChoosePlace, TakesTheFirstFreePlaceElseTheLeastCovered) {
  Obstacles obstacles;
  const std::vector<Point> line = {{0.0, 5.0}, {100.0, 5.0}};
  obstacles.add_polyline(line);
  const Placement on_line = {{10.0, 0.0, 10.0, 10.0}};
  const Placement free = {{10.0, 20.0, 10.0, 10.0}};
  const Placement two_on_line = {{10.0, 0.0, 10.0, 10.0}, {30.0, 0.0, 10.0, 10.0}};
  // Places are in order of preference: the second and third are both free, and the earlier one is
  // returned.
  EXPECT_EQ(choose_place(std::vector<Placement>{on_line, free, free}, obstacles), 1u);
  // With no free place the fewest hits win. The first placement has two boxes on the line and
  // scores 2, the second scores 1, so the order does not decide here.
  EXPECT_EQ(choose_place(std::vector<Placement>{two_on_line, on_line}, obstacles), 1u);
  // There is no index to return for an empty list, hence the exception.
  EXPECT_THROW(choose_place(std::vector<Placement>{}, obstacles), std::invalid_argument);
}

TEST_F(RecordingSurface, LegendOnlyForMoreThanOneSeries) {
  const std::vector<LegendEntry> one = {{"Gain", series_style(0)}};
  const std::vector<LegendEntry> two = {{"E plane", series_style(0)}, {"H plane", series_style(1)}};
  // A single series takes no room at all; the comparison is exact because this is an empty size,
  // not a measured one.
  EXPECT_EQ(legend_size(cr_, one, LegendLayout::column).width, 0.0);
  EXPECT_GT(legend_size(cr_, two, LegendLayout::column).height, 0.0);
  EXPECT_GT(legend_size(cr_, two, LegendLayout::row).width, legend_size(cr_, two, LegendLayout::column).width);
}

TEST(SeriesStyles, DifferInDashAsWellAsColour) {
  for (std::size_t i = 0; i < kSeriesStyles.size(); ++i)
    for (std::size_t j = i + 1; j < kSeriesStyles.size(); ++j) {
      SCOPED_TRACE(testing::Message() << i << " and " << j);
      const auto& a = kSeriesStyles[i];
      const auto& b = kSeriesStyles[j];
      // Entries beyond dash_count are unused and left out. The counts are compared first, so both
      // styles have as many entries as std::equal reads. Two styles without dashes count as the
      // same, so at most one style can be a solid line.
      const bool same_dash = a.dash_count == b.dash_count &&
                             std::equal(a.dash_pt.begin(), a.dash_pt.begin() + a.dash_count, b.dash_pt.begin());
      EXPECT_FALSE(same_dash) << "only colour tells these apart in grey print";
    }
}

// A model-to-page transform at 2 pt per mm, model origin at page (100, 300).
class DimensionOnPage : public RecordingSurface {
 protected:
  static constexpr double kScale = 2.0;
  // The plot area spans y 100 to 300 on the page, and model y = 0 is its bottom edge, 300. Tests
  // below use points outside the ranges given here, so the mapping has to continue linearly beyond
  // them.
  const AxesTransform model_to_page_{{100.0, 100.0, 200.0 * kScale, 100.0 * kScale}, {0.0, 200.0}, {0.0, 100.0}};
  // The same mapping written out by hand: model (129, -68) is page (100 + 258, 300 + 136) = (358,
  // 436).
  Point page(Point model) const { return {100.0 + kScale * model.x, 300.0 - kScale * model.y}; }
};

TEST_F(DimensionOnPage, HorizontalMeasureBetweenPointsAtDifferentHeights) {
  // Axial length of a horn from its lower mouth corner (129, -58) back to the
  // throat (0, -11.5): left of that leftward direction is down, 10 below the mouth.
  const Dimension axial{{129.0, -58.0}, {0.0, -11.5}, 10.0, "129.0 mm", Measure::horizontal};
  const DimensionLayout layout = layout_dimension(cr_, model_to_page_, axial);
  // Both ends share y = -58 - 10 = -68 although the measured points differ in height: a horizontal
  // measure takes just the x of the second point.
  expect_near(layout.line_from, page({129.0, -68.0}));
  expect_near(layout.line_to, page({0.0, -68.0}));
  // The extension from the throat starts just below it and runs past the line.
  EXPECT_NEAR(layout.to_extension[0].x, page({0.0, -11.5}).x, 1e-9);
  // Larger y is lower on the page, so these two checks say that the extension begins below the
  // throat corner and ends below the dimension line.
  EXPECT_GT(layout.to_extension[0].y, page({0.0, -11.5}).y);
  EXPECT_GT(layout.to_extension[1].y, layout.line_to.y);
  EXPECT_DOUBLE_EQ(layout.text_angle_deg, 0.0);  // right to left, still read left to right
  EXPECT_EQ(layout.text_anchor, Anchor::top);      // below its line, away from the horn
  // The line runs from right to left, so line_to is its left end and the flat rectangle covers its
  // 258 pt. Growing the extent slightly absorbs rounding at the edges.
  EXPECT_TRUE(inside(layout.extent.grown(1e-9), Rect{layout.line_to.x, layout.line_to.y, 129.0 * kScale, 0.0}));
}

TEST_F(DimensionOnPage, TextReadsUpwardsOrLeftToRightNeverUpsideDown) {
  struct Case {
    Point from;
    Point to;
    // Page y points down, so negative angles turn the text anticlockwise. Swapping from and to
    // must give the same angle: both vertical cases expect -90 and both diagonals -45.
    double angle_deg;
  };
  const Case cases[] = {
      {{10.0, 0.0}, {10.0, 50.0}, -90.0},  // up the page
      {{10.0, 50.0}, {10.0, 0.0}, -90.0},  // down the page
      {{0.0, 0.0}, {50.0, 0.0}, 0.0},
      {{50.0, 0.0}, {0.0, 0.0}, 0.0},
      {{0.0, 0.0}, {50.0, 50.0}, -45.0},   // rising to the right
      {{50.0, 50.0}, {0.0, 0.0}, -45.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y);
    EXPECT_NEAR(layout_dimension(cr_, model_to_page_, {c.from, c.to, 5.0, "50 mm"}).text_angle_deg, c.angle_deg, 1e-9);
  }
}

TEST_F(DimensionOnPage, ShortDimensionsTakeTheirArrowsOutside) {
  // At 2 pt per mm this dimension is 10 pt long, too short to hold its arrows; the next one is 100
  // pt.
  EXPECT_TRUE(layout_dimension(cr_, model_to_page_, {{0.0, 0.0}, {0.0, 5.0}, 5.0, "5 mm"}).arrows_outside);
  EXPECT_FALSE(layout_dimension(cr_, model_to_page_, {{0.0, 0.0}, {0.0, 50.0}, 5.0, "50 mm"}).arrows_outside);
}

// ---- Figures: every drawn path is its data mapped through its panel ----

TEST_F(RecordingSurface, SweepPathsAreTheDataOnTheirPanelsAxes) {
  const SweepFigure figure = sample_sweep();
  const SweepFigureRecord record = draw_sweep_figure(cr_, frame_, figure);
  // A cairo context keeps its first error and ignores later drawing, so one check after the figure
  // covers the calls before it.
  ASSERT_EQ(cairo_status(cr_), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(record.panels.size(), figure.panels.size());
  for (std::size_t p = 0; p < figure.panels.size(); ++p) {
    SCOPED_TRACE(figure.panels[p].y_title);
    const AxesTransform& axes = record.panels[p].transform;
    // One shared frequency axis holding the band.
    EXPECT_EQ(axes.x.min, 10.0);
    EXPECT_EQ(axes.x.max, 14.0);
    // Panels are compared with the first, so a given frequency stands at the same place across the
    // page in each of them.
    EXPECT_EQ(axes.plot_area.x, record.panels[0].transform.plot_area.x);
    EXPECT_EQ(axes.plot_area.width, record.panels[0].transform.plot_area.width);
    EXPECT_TRUE(inside(frame_, axes.plot_area));
    if (p > 0) {
      // Panels run down the page in order and do not touch.
      EXPECT_GT(axes.plot_area.y, record.panels[p - 1].transform.plot_area.bottom());
    }
    for (const auto& series : figure.panels[p].series) {
      SCOPED_TRACE(series.label);
      // The NaN gain has no position on the page, so the drawn points are compared with the finite
      // data.
      const auto data = finite_points(series);
      int runs = 0;
      const auto drawn = drawn_points(record.panels[p].paths, series.label, &runs);
      // This count is what reveals the gap: drawn_points joins the runs, so a line drawn straight
      // across 12 GHz would have the same points and pass the checks below.
      EXPECT_EQ(runs, series.label == "Gain" ? 2 : 1);  // the uncomputed gain breaks its line
      ASSERT_EQ(drawn.size(), data.size());
      for (std::size_t i = 0; i < data.size(); ++i) {
        expect_near(drawn[i], expected_on_axes(axes, data[i]));
        EXPECT_TRUE(axes.plot_area.grown(1e-9).contains(drawn[i]));
      }
    }
  }
}

TEST_F(RecordingSurface, AFrontHalfPatternFillsAWideShortPanel) {
  // The cuts beneath the sweep of `plot simulation` stand in a wide, short
  // frame: a front half-circle fits there twice as large as the whole circle
  // would, and stays within the frame and clear of the rectangular plot.
  PatternFigure whole = sample_pattern();
  PatternFigure front = whole;
  for (Series& plane : front.planes) {
    // Keeps -90 and 90 themselves, since the half-circle is to be filled right to its base line.
    std::erase_if(plane.points, [](const Point& p) { return std::abs(p.x) > 90.0; });
  }
  const Rect wide_short{frame_.x, frame_.y, frame_.width, frame_.height * 0.45};
  const PatternFigureRecord whole_record = draw_pattern_figure(cr_, wide_short, whole);
  const PatternFigureRecord front_record = draw_pattern_figure(cr_, wide_short, front);
  ASSERT_EQ(cairo_status(cr_), CAIRO_STATUS_SUCCESS);
  const PolarTransform& polar = front_record.polar.transform;
  // Where height is the limit, a whole circle needs twice its radius and the upper half just once,
  // so the radius could double. The bar is set at 1.5.
  EXPECT_GT(polar.radius_pt, 1.5 * whole_record.polar.transform.radius_pt);
  // The box of the upper half alone, two radii wide and one high, with the polar centre in the
  // middle of its bottom edge.
  const Rect sector{polar.centre.x - polar.radius_pt, polar.centre.y - polar.radius_pt, 2.0 * polar.radius_pt,
                    polar.radius_pt};
  EXPECT_TRUE(inside(wide_short, sector));
  EXPECT_FALSE(front_record.rectangular.transform.plot_area.overlaps(sector));
}

TEST_F(RecordingSurface, PatternPathsAreTheDataOnBothPlots) {
  const PatternFigure figure = sample_pattern();
  const PatternFigureRecord record = draw_pattern_figure(cr_, frame_, figure);
  ASSERT_EQ(cairo_status(cr_), CAIRO_STATUS_SUCCESS);
  const AxesTransform& axes = record.rectangular.transform;
  const PolarTransform& polar = record.polar.transform;
  EXPECT_EQ(axes.y.min, -40.0);
  EXPECT_EQ(axes.y.max, 0.0);
  EXPECT_EQ(axes.x.min, -180.0);
  EXPECT_EQ(axes.x.max, 180.0);
  EXPECT_TRUE(inside(frame_, axes.plot_area));
  // An empty rectangle at the centre grown by the radius is the square around the whole circle.
  // The overlap check uses the same square, which is stricter than the circle itself.
  EXPECT_TRUE(inside(frame_, Rect{polar.centre.x, polar.centre.y, 0.0, 0.0}.grown(polar.radius_pt)));
  EXPECT_FALSE(axes.plot_area.overlaps(Rect{polar.centre.x, polar.centre.y, 0.0, 0.0}.grown(polar.radius_pt)));

  for (const auto& plane : figure.planes) {
    SCOPED_TRACE(plane.label);
    const auto on_axes = drawn_points(record.rectangular.paths, plane.label);
    const auto on_polar = drawn_points(record.polar.paths, plane.label);
    ASSERT_EQ(on_axes.size(), plane.points.size());
    ASSERT_EQ(on_polar.size(), plane.points.size());
    // The nulls below -40 dB tell the two plots apart: on the axes they keep their true position
    // below the plot area, on the polar plot they are moved to the centre.
    for (std::size_t i = 0; i < plane.points.size(); ++i) {
      expect_near(on_axes[i], expected_on_axes(axes, plane.points[i]));
      expect_near(on_polar[i], expected_on_polar(polar, plane.points[i].x, plane.points[i].y));
    }
  }
  for (const double level : figure.marked_levels_db) {
    // Has to be built with tick_label, because the drawn label carries its true minus; a plain "-3
    // dB" would find no path.
    const std::string label = tick_label(level, 0) + " dB";
    SCOPED_TRACE(label);
    const auto line = drawn_points(record.rectangular.paths, label);
    ASSERT_EQ(line.size(), 2u);
    expect_near(line[0], expected_on_axes(axes, {axes.x.min, level}));
    expect_near(line[1], expected_on_axes(axes, {axes.x.max, level}));
    const auto circle = drawn_points(record.polar.paths, label);
    ASSERT_FALSE(circle.empty());
    // How many points make up the circle is left open, so what is tested is their distance from
    // the centre: 37/40 of the radius for -3 dB and 30/40 for -10 dB.
    for (const Point p : circle)
      EXPECT_NEAR(std::hypot(p.x - polar.centre.x, p.y - polar.centre.y),
                  polar.radius_pt * (level + 40.0) / 40.0, 1e-9);
  }
  for (const auto& mark : figure.beamwidths) {
    SCOPED_TRACE(mark.text);
    const auto on_axes = drawn_points(record.rectangular.paths, mark.text);
    const auto on_polar = drawn_points(record.polar.paths, mark.text);
    ASSERT_EQ(on_axes.size(), 2u);
    ASSERT_EQ(on_polar.size(), 2u);
    // The left end comes first. A marker is a path of its own with exactly two points, at minus
    // and plus half the width and at the marked level.
    expect_near(on_axes[0], expected_on_axes(axes, {-mark.width_deg / 2.0, mark.level_db}));
    expect_near(on_axes[1], expected_on_axes(axes, {mark.width_deg / 2.0, mark.level_db}));
    expect_near(on_polar[0], expected_on_polar(polar, -mark.width_deg / 2.0, mark.level_db));
    expect_near(on_polar[1], expected_on_polar(polar, mark.width_deg / 2.0, mark.level_db));
  }
}

TEST_F(RecordingSurface, PatternLevelsBelowTheFloorMeetAtThePolarCentre) {
  PatternFigure figure = sample_pattern();
  // The middle point is 40 dB under the floor. Unclamped, its radius would be (-80 + 40) / 40 = -1
  // times the full one, on the rim opposite to its angle.
  figure.planes = {{"Deep null", {{-10.0, 0.0}, {0.0, -80.0}, {10.0, 0.0}}}};
  // The sample's second beamwidth refers to plane 1, which no longer exists after the planes were
  // replaced by a single one; kept, it would make the figure invalid.
  figure.beamwidths.clear();
  const PatternFigureRecord record = draw_pattern_figure(cr_, frame_, figure);
  const auto polar = drawn_points(record.polar.paths, "Deep null");
  ASSERT_EQ(polar.size(), 3u);
  expect_near(polar[1], record.polar.transform.centre);
  // This figure has no planes and a level range of zero width.
  EXPECT_THROW(draw_pattern_figure(cr_, frame_, {"", "", "", {}, {0.0, 0.0}, {}, {}}), std::invalid_argument);
  // Index 3 points past the single plane, so the figure has to be refused, not drawn without its
  // marker.
  figure.beamwidths = {{3, -3.0, 20.0, "no such plane"}};
  EXPECT_THROW(draw_pattern_figure(cr_, frame_, figure), std::invalid_argument);
}

TEST_F(RecordingSurface, PatternOverAPartialRangeDrawsWithinIt) {
  // From 0 to 180 deg each of the two markers keeps its right end and loses its left, which makes
  // 2 points. Within +-10 deg neither 11.8 nor 22.65 deg fits, so nothing is left.
  const struct {
    double from;
    double to;
    std::size_t markers;  // beamwidth markers whose angle lies in the range: +11.8 and +22.65 deg from 0 up
  } cases[] = {{0.0, 180.0, 2}, {-10.0, 10.0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    PatternFigure figure = sample_pattern();
    for (Series& plane : figure.planes) {
      std::erase_if(plane.points, [&](Point p) { return p.x < c.from || p.x > c.to; });
    }
    const PatternFigureRecord record = draw_pattern_figure(cr_, frame_, figure);
    ASSERT_EQ(cairo_status(cr_), CAIRO_STATUS_SUCCESS);
    // Across the rectangular axes (levels below the floor are clipped, not moved).
    const Rect& area = record.rectangular.transform.plot_area;
    // Goes through the grid, level lines and markers as far as they are recorded, not just the
    // curves: whatever has a path must respect the partial range.
    for (const DrawnPath& path : record.rectangular.paths) {
      for (const Point p : path.device_points) {
        EXPECT_GE(p.x, area.x - 1e-9) << path.label;
        EXPECT_LE(p.x, area.right() + 1e-9) << path.label;
      }
    }
    std::size_t markers = 0;
    // Counts points, not paths, so a marker with one end in range adds 1.
    for (const auto& mark : figure.beamwidths) markers += drawn_points(record.rectangular.paths, mark.text).size();
    EXPECT_EQ(markers, c.markers);
    markers = 0;
    for (const auto& mark : figure.beamwidths) markers += drawn_points(record.polar.paths, mark.text).size();
    EXPECT_EQ(markers, c.markers);
    // The polar panel: every path point at an angle within the range (0 up, clockwise).
    const PolarTransform& polar = record.polar.transform;
    for (const DrawnPath& path : record.polar.paths) {
      for (const Point p : path.device_points) {
        const double dx = p.x - polar.centre.x;
        const double dy = p.y - polar.centre.y;
        // At the centre, where levels below the floor collapse, the direction is rounding noise
        // and atan2 could return any angle.
        if (std::hypot(dx, dy) < 1e-6) continue;
        // The inverse of expected_on_polar: straight up gives atan2(0, r) = 0 and to the right
        // atan2(r, 0) = 90 deg.
        const double angle = std::atan2(dx, -dy) * 180.0 / kPi;
        EXPECT_GE(angle, c.from - 1e-6) << path.label;
        EXPECT_LE(angle, c.to + 1e-6) << path.label;
      }
    }
  }
}

TEST_F(RecordingSurface, LongAxisTitlesBreakIntoTwoLinesWithinTheAxis) {
  const std::string title = "Phase centre behind aperture (mm)";
  const double whole = text_size(cr_, FontRole::axis_title, title).width;
  // The extra point keeps the one-line case from depending on an exact fit.
  EXPECT_EQ(axis_title_lines(cr_, title, whole + 1.0), std::vector<std::string>{title});
  const std::vector<std::string> lines = axis_title_lines(cr_, title, 0.6 * whole);
  // The break replaces a space, so the lines hold the title's words without a blank at the join.
  EXPECT_EQ(lines, (std::vector<std::string>{"Phase centre behind", "aperture (mm)"}));
  for (const std::string& line : lines) EXPECT_LE(text_size(cr_, FontRole::axis_title, line).width, 0.6 * whole);
  // An empty title gives no lines, not one blank line.
  EXPECT_TRUE(axis_title_lines(cr_, "", 10.0).empty());
}

TEST_F(RecordingSurface, DrawingViewsShareOneStandardScale) {
  const DrawingFigure figure = sample_drawing();
  const DrawingFigureRecord record = draw_drawing_figure(cr_, frame_, figure);
  ASSERT_EQ(cairo_status(cr_), CAIRO_STATUS_SUCCESS);
  // Two 129 mm views side by side take 2 x 129 mm = 731 pt at full size, more
  // than the 736 pt wide frame leaves once dimensions and a gap are added: 1:2.
  EXPECT_EQ(record.scale.text(), "1:2");
  // 72 pt and 25.4 mm to the inch, halved for 1:2, make 1.417 pt per mm; the 129 mm horn is then
  // 183 pt long.
  const double pt_per_mm = 72.0 / 25.4 / 2.0;
  ASSERT_EQ(record.views.size(), figure.views.size());
  for (std::size_t v = 0; v < figure.views.size(); ++v) {
    SCOPED_TRACE(figure.views[v].title);
    const AxesTransform& view = record.views[v].transform;
    EXPECT_NEAR(view.plot_area.width / view.x.span(), pt_per_mm, 1e-12);
    // Checked beside the width because a scale drawing must not be stretched: one model millimetre
    // is equally long both ways.
    EXPECT_NEAR(view.plot_area.height / view.y.span(), pt_per_mm, 1e-12);
    EXPECT_TRUE(inside(frame_, view.plot_area));
    if (v > 0) {
      EXPECT_GT(view.plot_area.x, record.views[v - 1].transform.plot_area.right());
    }
    const auto outline = drawn_points(record.views[v].paths, figure.views[v].title);
    const auto& corners = figure.views[v].outlines.front().points;
    // Equal counts also mean that closing the outline does not record the first corner a second
    // time.
    ASSERT_EQ(outline.size(), corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) expect_near(outline[i], expected_on_axes(view, corners[i]));
    for (const auto& dimension : figure.views[v].dimensions) {
      SCOPED_TRACE(dimension.text);
      const auto ends = drawn_points(record.views[v].paths, dimension.text);
      ASSERT_EQ(ends.size(), 2u);
      // The recorded ends are the two measured points themselves, not the ends of the dimension
      // line set off from them.
      expect_near(ends[0], expected_on_axes(view, dimension.from));
      expect_near(ends[1], expected_on_axes(view, dimension.to));
    }
  }
}

// The box of a recorded title on the page, pt, by the drawing model's estimate.
Rect title_box_pt(const Text& text) {
  // Starts inside out so that the first corner sets both limits. The limits are taken after the
  // mapping to the page, so the box is right whichever way the mapping turns the axes.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Point corner : text_corners(text)) {
    const Point p = kPagePlacement(corner);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Titles are bold texts of the drawing model, recorded as drawn: the
// figure's above every panel and view, each view's below its view.
TEST_F(RecordingSurface, TitlesAreBoldDrawingTextsAboveOrBelowWhatTheyName) {
  const auto expect_figure_title = [&](const Drawing& titles, const std::string& title,
                                       const std::vector<Rect>& below_it) {
    ASSERT_FALSE(titles.texts.empty());
    // The figure's own title has to be the first text recorded; view titles follow it.
    const Text& text = titles.texts.front();
    EXPECT_EQ(text.text, title);
    EXPECT_TRUE(text.bold);
    const Rect box = title_box_pt(text);
    EXPECT_TRUE(inside(frame_, box));
    // The text's width is an estimate, so the middle may be off by 5 % of it.
    EXPECT_NEAR(box.centre().x, frame_.centre().x, 0.05 * box.width);  // centred, by the estimate
    for (const Rect& area : below_it) EXPECT_LT(box.bottom(), area.y);
  };
  const SweepFigure sweep = sample_sweep();
  const SweepFigureRecord swept = draw_sweep_figure(cr_, frame_, sweep);
  std::vector<Rect> areas;
  for (const PanelRecord& panel : swept.panels) areas.push_back(panel.transform.plot_area);
  expect_figure_title(swept.titles, sweep.title, areas);

  const PatternFigure pattern = sample_pattern();
  const PatternFigureRecord patterned = draw_pattern_figure(cr_, frame_, pattern);
  expect_figure_title(patterned.titles, pattern.title, {patterned.rectangular.transform.plot_area});

  const DrawingFigure drawing = sample_drawing();
  const DrawingFigureRecord drawn = draw_drawing_figure(cr_, frame_, drawing);
  areas.clear();
  for (const PanelRecord& view : drawn.views) areas.push_back(view.transform.plot_area);
  expect_figure_title(drawn.titles, drawing.title, areas);
  // Fatal, because the loop reads texts[v + 1]: one figure title, then one title per view in the
  // order of the views.
  ASSERT_EQ(drawn.titles.texts.size(), 1 + drawing.views.size());
  for (std::size_t v = 0; v < drawing.views.size(); ++v) {
    SCOPED_TRACE(drawing.views[v].title);
    const Text& text = drawn.titles.texts[v + 1];
    EXPECT_EQ(text.text, drawing.views[v].title);
    EXPECT_TRUE(text.bold);
    const Rect box = title_box_pt(text);
    EXPECT_TRUE(inside(frame_, box));
    EXPECT_GT(box.y, areas[v].bottom());
    // Under its own view: its middle within the view's span across.
    EXPECT_GT(box.centre().x, areas[v].x);
    EXPECT_LT(box.centre().x, areas[v].right());
  }
}

TEST_F(RecordingSurface, DrawingRefusesWhatCannotBeDrawn) {
  DrawingFigure figure = sample_drawing();
  // A broken corner makes an outline meaningless, so it is refused; a NaN in a sweep, by contrast,
  // interrupts the line.
  figure.views.front().outlines.front().points[1].x = kNaN;
  EXPECT_THROW(draw_drawing_figure(cr_, frame_, figure), std::invalid_argument);
  figure.views.clear();
  EXPECT_THROW(draw_drawing_figure(cr_, frame_, figure), std::invalid_argument);
  // Starts again from a valid figure. With the views still cleared, the next call would throw for
  // that reason and prove nothing about the scale.
  figure = sample_drawing();
  // The horn becomes 129 km long and would still take 129 m of paper at 1:1000.
  figure.unit_mm = 1e6;  // kilometre-long horns: too large even at 1:1000
  EXPECT_THROW(draw_drawing_figure(cr_, frame_, figure), std::invalid_argument);
}

// ---- Files ----

TEST(FormatFromExtension, NamesTheThreeFormatsInAnyCase) {
  struct Case {
    const char* path;
    std::optional<FileFormat> format;
  };
  // The part after the last dot of the file name decides. A dot in a folder name does not count,
  // nor does a name without a dot. ".png" does count, although std::filesystem sees no extension
  // in it.
  const Case cases[] = {
      {"sweep.svg", FileFormat::svg}, {"dir/p.PDF", FileFormat::pdf}, {"a.b.Png", FileFormat::png},
      {"plot.jpg", std::nullopt},     {"svg", std::nullopt},          {"dir.svg/plot", std::nullopt},
      {"", std::nullopt},             {".png", FileFormat::png},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(format_from_extension(c.path), c.format);
  }
}

// A fresh folder per test for the files it writes.
class FigureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name make the folder unique, so tests run at the same time do not delete each
    // other's files. Clearing it first removes what an aborted run left behind.
    folder_ = fs::temp_directory_path() / (std::string("kalven_figures_") + info->test_suite_name() + "_" + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Joins the name and creates nothing, which the test of a missing folder relies on.
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

std::string first_bytes(const std::string& path, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  // Cut to what was read: a short file gives fewer bytes and one that cannot be opened gives an
  // empty string, so the comparison fails plainly.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

Rect page_frame(const Canvas& canvas) { return inside_margins({canvas.width_pt(), canvas.height_pt()}); }

TEST_F(FigureFiles, PngDecodesAtTheStatedPixelDensity) {
  const auto file = path("pattern.png");
  // The half point shows that the width is scaled before it becomes whole pixels: 300.5 * 2 = 601,
  // whereas rounding first would give 600 or 602.
  Canvas canvas(file, FileFormat::png, 300.5, 200);
  draw_pattern_figure(canvas.context(), page_frame(canvas), sample_pattern());
  canvas.finish();
  cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
  // cairo returns an error surface, not a null pointer, for a file it cannot read, so the status
  // is what has to be checked.
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), 601);  // 300.5 pt at 2 px/pt
  EXPECT_EQ(cairo_image_surface_get_height(image), 400);
  cairo_surface_destroy(image);
}

TEST_F(FigureFiles, SvgParsesAsXml) {
  const auto file = path("drawing.svg");
  Canvas canvas(file, FileFormat::svg, kLandscapePage.width, kLandscapePage.height);
  draw_drawing_figure(canvas.context(), page_frame(canvas), sample_drawing());
  canvas.finish();
  // Malformed XML raises an exception and so ends Python with a non-zero status. The tag is
  // compared by its ending because ElementTree puts the namespace before it, and the width by its
  // beginning because a unit may follow.
  const std::string command = "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E; "
                              "r = E.parse(sys.argv[1]).getroot(); sys.exit(0 if r.tag.endswith('svg') and "
                              "r.get('width').startswith('792') else 1)\" '" + file + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(FigureFiles, PdfHoldsEveryPage) {
  const auto file = path("figures.pdf");
  Canvas canvas(file, FileFormat::pdf, kLandscapePage.width, kLandscapePage.height);
  draw_sweep_figure(canvas.context(), page_frame(canvas), sample_sweep());
  // Called between pages and not after the last: finish() has to complete the second page, or
  // pdfinfo would not count 2.
  canvas.new_page();
  draw_drawing_figure(canvas.context(), page_frame(canvas), sample_drawing());
  canvas.finish();
  EXPECT_EQ(first_bytes(file, 5), "%PDF-");
  // The status of a pipeline is that of grep, so the test also fails when pdfinfo is not installed
  // or cannot read the file.
  const std::string command = "pdfinfo '" + file + "' | grep -q '^Pages: *2$'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(FigureFiles, OnlyPdfHasPages) {
  Canvas canvas(path("page.svg"), FileFormat::svg, 100, 100);
  // A logic_error, as this is a wrong call by the program; trouble with files is reported as a
  // runtime_error.
  EXPECT_THROW(canvas.new_page(), std::logic_error);
}

TEST_F(FigureFiles, WritingWhereNoFileCanBeFailsNamingThePath) {
  const std::string missing_folder = path("no/such/folder/plot.png");
  try {
    // The constructor itself has to fail, before any drawing. FAIL() records a failure and returns
    // without throwing, so the handler below sees just the library's exception.
    Canvas canvas(missing_folder, FileFormat::png, 100, 100);
    FAIL() << "opened a file in a missing folder";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(missing_folder), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("No such file"), std::string::npos) << error.what();
  }
}

// /dev/full accepts the open and refuses every write: the disk-full case.
TEST(CanvasOnAFullDisk, FinishReportsTheWriteFailure) {
  for (const auto format : {FileFormat::svg, FileFormat::pdf, FileFormat::png}) {
    SCOPED_TRACE(static_cast<int>(format));
    // Stands outside the try block because opening is expected to succeed. After finish() has
    // thrown, the canvas is still destroyed at the end of the pass, so its destructor has to cope
    // with a failed file.
    Canvas canvas("/dev/full", format, kLandscapePage.width, kLandscapePage.height);
    draw_sweep_figure(canvas.context(), page_frame(canvas), sample_sweep());
    try {
      canvas.finish();
      FAIL() << "a write to a full disk passed";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos) << error.what();
      // The system's reason must survive up to here, not just the fact that writing failed.
      EXPECT_NE(std::string(error.what()).find("No space"), std::string::npos) << error.what();
    }
  }
}


}  // namespace
}  // namespace kalven::figures
