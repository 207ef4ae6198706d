// kalven-kit plot sweep|pattern|horn: figures of a horn's response over a
// band, of its pattern cuts, and a to-scale drawing of it, as SVG, PDF or
// PNG (chosen by the output file's extension).
#include <array>
#include <cmath>
#include <fstream>
#include <iostream>
#include <cstdio>
#include <memory>

#include "fabrication/flange.h"
#include "fabrication/horn_solid.h"
#include "fabrication/horn_views.h"
#include "figures/canvas.h"
#include "figures/drawing_figure.h"
#include "figures/page.h"
#include "figures/pattern_figure.h"
#include "figures/sweep_figure.h"
#include "kit/model_options.h"
#include "kit/output_file.h"
#include "kit/document_output.h"
#include "kit/horn_documents.h"
#include "kit/output_options.h"
#include "kit/partial_response.h"
#include "kit/series_reducer.h"
#include "kit/subcommands.h"

namespace kalven::kit {
namespace {

using figures::Point;
using figures::Series;

constexpr float kPatternFloorShownDb = -40.0f;  // the lowest level the pattern figure shows
// pattern_figure marks its beamwidths at these same two levels, written out there as -3.0 and
// -10.0; change both together.
constexpr double kMarkedLevelsDb[] = {-3.0, -10.0};

// Rounds to the given number of decimals: fixed(12.345, 1) gives "12.3". Text beyond 63 characters
// is cut off, not overrun.
std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The horn named in a figure's title: its aperture in the output unit.
std::string horn_name(const HornDesign& design, const LengthUnit& unit) {
  return fixed(from_inches(design.horn.width, unit), 1) + " x " + fixed(from_inches(design.horn.height, unit), 1) +
         " " + std::string(unit.name) + " horn";
}

// Draws a figure onto a landscape page in the file `path`, whole or not at all.
void draw_to_file(const std::string& path, const std::function<void(cairo_t*, const figures::Rect&)>& draw) {
  // The format is read from the user's path, because the callback below draws to a path of
  // publish_file's choosing. A wrong extension therefore ends the command before any file is made.
  const std::optional<figures::FileFormat> format = figures::format_from_extension(path);
  if (!format) throw CommandError(kUsageError, "-o: '" + path + "' must end in .svg, .pdf or .png");
  // finish() has to run inside the callback: publish_file puts the file in place once the callback
  // returns, and by then the figure must be complete. An exception from `draw` leaves the callback
  // early, before finish() is reached.
  publish_file(path, [&](const std::string& temporary) {
    figures::Canvas canvas(temporary, *format, figures::kLandscapePage.width, figures::kLandscapePage.height);
    draw(canvas.context(), figures::inside_margins(figures::kLandscapePage));
    canvas.finish();
  });
}

// A series of the sweep figure: its panel, label and the row's quantity.
struct SweepSeries {
  // An index into the panels that sweep_figure lists, so reordering those panels means renumbering
  // the table below.
  size_t panel;  // gain, beamwidths, phase centres
  const char* label;
  float ResponseRow::*field;
  bool is_length;  // in inches, put out in the figure's unit
};

// A series' position here is also the position of its reducer in sweep_figure, and within a panel
// the series are added in this order. The member pointers let one loop read all seven quantities
// from a row.
const std::array<SweepSeries, 7> kSweepSeries = {{
    {0, "Gain", &ResponseRow::gain_db, false},
    {1, "E plane, 3 dB", &ResponseRow::e_3db, false},
    {1, "H plane, 3 dB", &ResponseRow::h_3db, false},
    {1, "E plane, 10 dB", &ResponseRow::e_10db, false},
    {1, "H plane, 10 dB", &ResponseRow::h_10db, false},
    {2, "E plane", &ResponseRow::e_phase_centre, true},
    {2, "H plane", &ResponseRow::h_phase_centre, true},
}};

// The figure of a horn's response over a band, each series reduced as the
// rows are computed, so that memory stays bounded however many points.
figures::SweepFigure sweep_figure(const SourcedHorn& horn, const Band& band, const LengthUnit& unit,
                                  std::vector<Finding>& findings) {
  // Taken from the last point's index, so that the reducers' range ends where the rows end. It
  // relies on the band having at least one point.
  const double last = band_frequency(band, band_point_count(band) - 1);
  // One reducer for each series, all copied from the same empty one over the same frequency range.
  std::vector<SeriesReducer> reducers(kSweepSeries.size(), SeriesReducer(band.start_ghz, last));
  ResponseFailures failures;
  // Rows are fed to the reducers as they come and not kept. Phase centres are in inches and are
  // converted here, so 0.5 in becomes 12.7 for a figure in mm; gains and beamwidths are multiplied
  // by 1. A quantity that could not be computed reaches its reducer as NaN.
  const bool any_value = for_each_partial_response(horn.design.horn, band, failures, [&](const ResponseRow& row) {
    for (size_t i = 0; i < kSweepSeries.size(); ++i)
      reducers[i].add({row.frequency_ghz, row.*kSweepSeries[i].field * (kSweepSeries[i].is_length ? unit.per_inch : 1.0f)});
  });
  // Tested before the findings are passed on: with no value in the whole band, the command ends in
  // this one error instead of a list of warnings about an empty figure.
  if (!any_value) throw failures.no_value_error();
  for (Finding& finding : failures.findings()) add_finding(findings, std::move(finding));
  figures::SweepFigure figure{"Frequency response of the " + horn_name(horn.design, unit),
                              "Frequency (GHz)",
                              {{"Gain (dB)", {}},
                               {"Beamwidth (deg)", {}},
                               {"Phase centre behind aperture (" + std::string(unit.name) + ")", {}}}};
  for (size_t i = 0; i < kSweepSeries.size(); ++i)
    figure.panels[kSweepSeries[i].panel].series.push_back({kSweepSeries[i].label, reducers[i].points()});
  return figure;
}

// The model's two cuts as series of relative level against angle.
void add_cut_series(figures::PatternFigure& figure, const PatternTable& pattern, const char* e_label,
                    const char* h_label) {
  // The E plane goes in before the H plane, and pattern_figure refers to the two by that position.
  // The pairs hold pointers, so the cuts are read in place and not copied.
  for (const auto& [label, points] : {std::pair{e_label, &pattern.e_plane}, std::pair{h_label, &pattern.h_plane}}) {
    Series series{label, {}};
    for (const PatternPoint& point : *points) series.points.push_back({point.angle_deg, point.relative_db});
    figure.planes.push_back(std::move(series));
  }
}

// The document must already hold its design and its pattern: both are dereferenced without a test.
figures::PatternFigure pattern_figure(const Document& document) {
  const PatternTable& pattern = *document.pattern;
  figures::PatternFigure figure{
      "Pattern of the " + horn_name(*document.design, document.unit) + " at " + fixed(pattern.frequency_ghz, 3) +
          " GHz" + (pattern.obliquity ? " (with obliquity factor)" : ""),
      "Angle from boresight (deg)",
      "Level relative to boresight (dB)",
      {},
      {kPatternFloorShownDb, 0.0},
      {std::begin(kMarkedLevelsDb), std::end(kMarkedLevelsDb)},
      {}};
  add_cut_series(figure, pattern, "E plane", "H plane");
  // Adds a beamwidth mark, or nothing when the pattern has no width at that level. `plane` is an
  // index into figure.planes: 0 is the E plane and 1 the H plane, because add_cut_series has just
  // filled an empty list in that order. A 3 dB width of 17.24 in the E plane is labelled "E plane,
  // 3 dB beamwidth: 17.2°".
  const auto mark = [&](size_t plane, const char* name, double level, std::optional<float> width) {
    if (width)
      figure.beamwidths.push_back({plane, level, *width, std::string(name) + ", " + fixed(-level, 0) + " dB beamwidth: " + fixed(*width, 1) + "°"});
  };
  mark(0, "E plane", -3.0, pattern.e_widths.at_3db_deg);
  mark(1, "H plane", -3.0, pattern.h_widths.at_3db_deg);
  mark(0, "E plane", -10.0, pattern.e_widths.at_10db_deg);
  mark(1, "H plane", -10.0, pattern.h_widths.at_10db_deg);
  return figure;
}

// Decimals of a length in the horn drawing: three in inches, as the dialog
// prints them, two in mm and cm.
int length_decimals(const LengthUnit& unit) { return unit.name == "in" ? 3 : 2; }

// One view of the horn, its outline scaled from mm to `unit`, with its dimensions.
figures::DrawingView horn_view(std::string title, const fabrication::HornDimensions& horn, fabrication::HornView which,
                               const char* aperture_name, const char* guide_name, const char* wall_name,
                               const LengthUnit& unit) {
  // The outline comes in mm and is scaled once; everything after this is in `unit`. The throat
  // stands at x = 0 and the mouth at x = `length`, the feed guide reaches into negative x, and y
  // is measured from the horn's axis, so edges lie at plus and minus half a height.
  const fabrication::HornViewOutline outline = fabrication::horn_view_outline(horn, which);
  // Units per mm: 1 for mm, 0.1 for cm, and 1 / 25.4, about 0.0394, for inches.
  const double scale = static_cast<double>(unit.per_inch) / static_cast<double>(kMillimetres.per_inch);
  const auto polyline = [&](const std::vector<fabrication::Point2>& points) {
    std::vector<Point> scaled;
    for (const fabrication::Point2& point : points) scaled.push_back({point.x * scale, point.y * scale});
    return scaled;
  };
  const auto text = [&](const char* name, double value) {
    return std::string(name) + " " + fixed(value, length_decimals(unit)) + " " + std::string(unit.name);
  };
  const double length = outline.length_mm * scale;
  const double aperture = outline.aperture_mm * scale;
  const double guide = outline.guide_mm * scale;
  // The second point of the first feed wall lies at negative x, so the sign is turned to get a
  // distance. The outline must have at least one feed wall, with at least two points.
  const double stub = -polyline(outline.feed.front())[1].x;  // to the feed guide's far end
  figures::DrawingView view{std::move(title), {}, {}};
  view.outlines.push_back({polyline(outline.flare), true});
  if (!outline.section.empty()) view.outlines.push_back({polyline(outline.section), true});
  // The feed guide it is mounted on, dashed: not part of what is built.
  for (const auto& wall : outline.feed) view.outlines.push_back({polyline(wall), false, figures::Layer::fold});
  // Here and below, the offsets of the dimension lines are built from the view's own lengths, so
  // they keep their proportions whatever the horn's size or the unit.
  view.dimensions.push_back({{length, -aperture / 2}, {length, aperture / 2}, -0.12 * length, text(aperture_name, aperture),
                             figures::Measure::vertical});
  // The guide's dimension stands left of the feed guide's end; the length's below the mouth.
  view.dimensions.push_back({{-stub, guide / 2}, {-stub, -guide / 2}, -0.08 * length, text(guide_name, guide),
                             figures::Measure::vertical});
  // The two points lie at different heights, hence the horizontal measure. The offset first covers
  // the flare's drop from the guide's edge to the aperture's, then adds a tenth of the length:
  // with a guide of 10, an aperture of 50 and a length of 100 it is -(20 + 10) = -30.
  view.dimensions.push_back({{0.0, -guide / 2}, {length, -aperture / 2}, -((aperture - guide) / 2 + 0.1 * length),
                             text("L", length), figures::Measure::horizontal});
  // A horn without a straight section gets no dimension for it. The offset is the one used for the
  // length above, and both start at the guide's edge, so the two dimensions line up.
  if (horn.throat_section_mm > 0.0)
    view.dimensions.push_back({{-horn.throat_section_mm * scale, -guide / 2}, {0.0, -guide / 2},
                               -((aperture - guide) / 2 + 0.1 * length), text("s", horn.throat_section_mm * scale),
                               figures::Measure::horizontal});
  // Follows the slanted wall from throat to mouth. The text gives the outline's own wall length,
  // not a distance worked out from the two end points.
  view.dimensions.push_back({{0.0, guide / 2}, {length, aperture / 2}, 0.1 * length,
                             text(wall_name, outline.wall_mm * scale), figures::Measure::aligned});
  return view;
}

// The straight throat section: as given, or the build's default for a body
// with the default flange and wall (fabrication's bolt-clearance rule).
double throat_section(const std::string& given, const SourcedHorn& horn, const LengthUnit& unit) {
  const auto mm = [](float inches) { return static_cast<double>(from_inches(inches, kMillimetres)); };
  // Returns mm in either case, whatever the output unit. The automatic value depends on the horn's
  // guide, through the default flange, and on the wall thickness, which has to be the same in both
  // calls.
  if (given == "auto") {
    constexpr double kDefaultWallMm = 2.0;  // build's --wall default
    const fabrication::HornDimensions dimensions = horn_dimensions_mm(horn);
    // Covers the choice of the flange as well as the section, since std::invalid_argument from
    // either means there is no default to show. Other exceptions pass through.
    try {
      return fabrication::default_throat_section_mm(
          dimensions, fabrication::default_flange(dimensions.guide_width_mm, dimensions.guide_height_mm, kDefaultWallMm),
          kDefaultWallMm);
    } catch (const std::invalid_argument&) {
      return 0.0;  // a horn the body cannot be built for: drawn without a section
    }
  }
  // A bare number is read in `unit` and travels through inches: "10" with --units mm becomes about
  // 0.3937 in and comes back as 10 mm. A value that cannot be parsed is reported under the
  // option's name.
  return mm(value_or_usage_error(parse_length_or_none_inches(given, unit), "--throat-section"));
}

figures::DrawingFigure horn_drawing(const SourcedHorn& horn, const LengthUnit& unit, double section_mm) {
  const HornDesign& d = horn.design;
  const auto length = [&](float inches) { return static_cast<double>(from_inches(inches, unit)); };
  const int decimals = length_decimals(unit);
  // Two conversions are needed side by side: the design's lengths are in inches and go through
  // `length`, while the throat section arrives in mm and goes through this factor.
  const double mm_to_unit = static_cast<double>(unit.per_inch) / static_cast<double>(kMillimetres.per_inch);
  std::vector<figures::TitleRow> rows;
  for (const auto& [label, text] : horn_title_rows(horn)) rows.push_back({label, text});
  // A guide with a designation reads like "WR-90, 22.86 x 10.16 mm"; one without starts directly
  // with its size.
  rows.push_back({"Guide", (horn.guide.designation.empty() ? "" : horn.guide.designation + ", ") +
                               fixed(length(horn.guide.size.width), decimals) + " x " +
                               fixed(length(horn.guide.size.height), decimals) + " " + std::string(unit.name)});
  rows.push_back({"Slant radii lH, lE", fixed(length(d.horn.h_radius), decimals) + ", " +
                                            fixed(length(d.horn.e_radius), decimals) + " " + std::string(unit.name)});
  rows.push_back({"Straight throat section s", fixed(section_mm * mm_to_unit, decimals) + " " + std::string(unit.name)});
  rows.push_back({"Units", "lengths in " + std::string(unit.name == "in" ? "inches" : unit.name) + ", inside dimensions"});
  // The section passed in replaces whatever the horn's dimensions carry, so that both views and
  // the title row above show the same value.
  fabrication::HornDimensions dimensions = horn_dimensions_mm(horn);
  dimensions.throat_section_mm = section_mm;
  // The last member is the length of one drawing unit in mm, the inverse of mm_to_unit: 1 for mm,
  // 10 for cm and 25.4 for inches.
  return {"Pyramidal horn, aperture " + fixed(length(d.horn.width), 1) + " x " + fixed(length(d.horn.height), 1) + " " +
              std::string(unit.name),
          {horn_view("Top view (H plane)", dimensions, fabrication::HornView::top, "A", "a", "H-plane wall", unit),
           horn_view("Side view (E plane)", dimensions, fabrication::HornView::side, "B", "b", "E-plane wall", unit)},
          "KALVEN pyramidal horn: drawing",
          rows,
          std::string(unit.name),
          static_cast<double>(kMillimetres.per_inch / unit.per_inch)};
}

// A full-wave result as `simulate --format json` writes it, read back for
// its overlay on the model.
struct SimulatedFrequency {
  double frequency_ghz;
  // This and the two directivity and gain levels that follow are NaN where the document has null;
  // model_gain_dbi is also NaN when the run left the classical model out.
  double s11_db;
  double directivity_dbi;
  double model_gain_dbi;
  double realized_gain_dbi;
  Series e_cut;  // mirrored about boresight, -90 to 90 degrees
  Series h_cut;
};

constexpr double kCutShownDeg = 90.0;  // the model's cuts hold in the forward half-space

// Builds a cut over both sides of boresight from samples of one side, each an angle and a level.
// Samples at 0, 10 and 100 degrees give points at -10, 0 and 10: the one beyond 90 is dropped and
// the rest are mirrored. The samples must come in rising order of angle for the result to rise
// too.
Series mirrored_cut(std::string label, const Json& samples) {
  Series series{std::move(label), {}};
  std::vector<Point> side;
  for (const Json& sample : samples) {
    const double angle = sample.at(0).get<double>();
    if (angle <= kCutShownDeg) side.push_back({angle, sample.at(1).get<double>()});
  }
  // Walks the side backwards so that the negative angles rise towards 0. The sample at 0 is
  // skipped here, since the insertion below adds it, and would otherwise appear twice.
  for (auto point = side.rbegin(); point != side.rend(); ++point) {
    if (point->x > 0.0) series.points.push_back({-point->x, point->y});
  }
  series.points.insert(series.points.end(), side.begin(), side.end());
  return series;
}

// The classical model's gain beside the full-wave directivity: "model" in the
// default layout, "classical" when models were chosen; NaN without it.
double classical_gain(const Json& directivity) {
  // A key that is present but null counts as absent, and the search goes on to the next.
  for (const char* key : {"model", "classical"})
    if (directivity.contains(key) && !directivity.at(key).is_null()) return directivity.at(key).get<double>();
  return std::nan("");
}

std::vector<SimulatedFrequency> read_simulation(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw CommandError(kFileError, "--results: cannot read '" + path + "'");
  // Parse errors, missing keys, values of the wrong type and the two exceptions thrown below all
  // end in one message that names the file and the cause. A file that cannot be opened has already
  // been reported separately above.
  try {
    const Json document = Json::parse(in);
    if (document.at("command") != "simulate") throw std::invalid_argument("not the output of simulate");
    std::vector<SimulatedFrequency> frequencies;
    for (const Json& f : document.at("frequencies")) {
      // A null level becomes NaN, so that one missing value does not reject the document. The key
      // itself must still be there, as `at` throws without it, and a null frequency is refused
      // because it is read without this helper.
      const auto number = [](const Json& value) { return value.is_null() ? std::nan("") : value.get<double>(); };
      frequencies.push_back({f.at("frequency_GHz").get<double>(), number(f.at("s11_dB").at("openems")),
                             number(f.at("directivity_dBi").at("openems")), classical_gain(f.at("directivity_dBi")),
                             number(f.at("realized_gain_dBi").at("openems")), mirrored_cut("E, openEMS", f.at("e_cut")),
                             mirrored_cut("H, openEMS", f.at("h_cut"))});
    }
    // Callers may rely on at least one frequency: the simulation command takes the front and the
    // back of the list untested.
    if (frequencies.empty()) throw std::invalid_argument("no frequencies");
    return frequencies;
  } catch (const std::exception& error) {
    throw CommandError(kFileError, "--results: '" + path + "' is not a simulate JSON document (" + error.what() + ")");
  }
}

// Model and full-wave gain and |S11| over the band above, the cuts of both at
// one frequency below. Each other model of `models` adds its directivity,
// computed for the horn at the run's frequencies (empty where it cannot be,
// with a finding).
void draw_simulation(cairo_t* cr, const figures::Rect& frame, const std::vector<SimulatedFrequency>& results,
                     const SimulatedFrequency& at, const SourcedHorn& horn, const LengthUnit& unit,
                     const ModelChoice& models, ResponseFailures& failures) {
  Series model{"Gain, aperture model", {}}, directivity{"Directivity, openEMS", {}},
      realized{"Realized gain, openEMS", {}}, s11{"|S11|, openEMS", {}};
  for (const SimulatedFrequency& f : results) {
    model.points.push_back({f.frequency_ghz, f.model_gain_dbi});
    directivity.points.push_back({f.frequency_ghz, f.directivity_dbi});
    realized.points.push_back({f.frequency_ghz, f.realized_gain_dbi});
    s11.points.push_back({f.frequency_ghz, f.s11_db});
  }
  // The gain panel's order is the aperture model, then the further models, then the two openEMS
  // series, which is why those two are appended after the loop.
  std::vector<Series> gains{model};
  for (const GainModel other : models.others()) {
    Series series{"Directivity, " + std::string(gain_model_name(other)) + " model", {}};
    for (const SimulatedFrequency& f : results) {
      const float frequency = static_cast<float>(f.frequency_ghz);
      // A frequency where the model fails keeps its point, with a NaN level, so the series has one
      // point per frequency of the run. The model is computed at the frequency narrowed to float,
      // while the point keeps the double and so shares its x with the openEMS points.
      series.points.push_back(
          {f.frequency_ghz,
           partial_model_response(other, frequency, horn.design.horn, models.settings, failures).directivity_dbi});
    }
    gains.push_back(std::move(series));
  }
  gains.push_back(directivity);
  gains.push_back(realized);
  // The gain and |S11| panels take the top 45 percent of the frame and the cuts the lower half. On
  // a frame 100 high they cover 0 to 45 and 50 to 100, leaving a gap of 5 between them.
  const figures::Rect top{frame.x, frame.y, frame.width, frame.height * 0.45};
  const figures::Rect bottom{frame.x, frame.y + frame.height * 0.5, frame.width, frame.height * 0.5};
  figures::draw_sweep_figure(cr, top,
                             {"The " + horn_name(horn.design, unit) + ": aperture model and openEMS",
                              "Frequency (GHz)",
                              {{"Gain (dBi)", gains}, {"|S11| (dB)", {s11}}}});

  // Given as text because compute_pattern parses it like typed options. The range matches the span
  // of the mirrored openEMS cuts, and a step of 0.5 over 180 degrees makes 361 angles. The
  // obliquity factor is on, as the title of the cuts says.
  const PatternOptionsText model_cut{"-90", "90", "0.5", true};
  std::vector<Finding> classical_findings;  // the classical cuts alone leave none
  const PatternTable table =
      compute_pattern(static_cast<float>(at.frequency_ghz), horn.design.horn, model_cut, classical_only(), classical_findings);
  // The planes begin with the two openEMS cuts and the model's are appended after them, so the
  // plane numbers used for marks in pattern_figure do not apply to this figure. Its list of
  // beamwidths stays empty.
  figures::PatternFigure figure{"Cuts at " + fixed(at.frequency_ghz, 3) + " GHz: openEMS and the aperture model (with obliquity factor)",
                                "Angle from boresight (deg)",
                                "Level relative to boresight (dB)",
                                {at.e_cut, at.h_cut},
                                {kPatternFloorShownDb, 0.0},
                                {std::begin(kMarkedLevelsDb), std::end(kMarkedLevelsDb)},
                                {}};
  add_cut_series(figure, table, "E, model", "H, model");
  figures::draw_pattern_figure(cr, bottom, figure);
}

// The options every figure takes: the horn, the unit and the file.
struct FigureOptions {
  HornSourceOptions horn;
  std::string units = "mm";
  std::string output_path;
};

// The options are bound by reference, so `options` must live until parsing is over; the callers
// keep it in shared state that their callbacks hold. The returned command belongs to `plot` and is
// used to add further options and the callback.
CLI::App* add_figure_command(CLI::App& plot, const std::string& name, const std::string& description,
                             FigureOptions& options) {
  CLI::App* command = plot.add_subcommand(name, description);
  add_horn_source_options(*command, options.horn);
  add_units_option(*command, options.units);
  command->add_option("-o,--output", options.output_path, "The figure file: .svg, .pdf or .png")->required();
  return command;
}

}  // namespace

void add_plot_command(CLI::App& app) {
  CLI::App* plot =
      app.add_subcommand("plot", "Figures as SVG, PDF or PNG: plot sweep, plot pattern, plot horn, plot simulation");
  // Exactly one kind of figure must be named; `plot` alone is an error.
  plot->require_subcommand(1);

  // Shared with the callback, which runs after this function has returned. The same holds for the
  // state of the three other figures below.
  auto sweep = std::make_shared<std::pair<FigureOptions, std::string>>();
  CLI::App* sweep_command = add_figure_command(
      *plot, "sweep", "Gain, 3 dB and 10 dB beamwidths and phase centres against frequency", sweep->first);
  sweep_command->add_option("--band", sweep->second, "Band START:STOP:STEP in GHz, such as 10:14:0.1")->required();
  sweep_command->callback([sweep] {
    const LengthUnit unit = unit_named(sweep->first.units);
    const Band band = value_or_usage_error(parse_band(sweep->second), "--band");
    const SourcedHorn horn = resolve_horn(sweep->first.horn, unit);
    std::vector<Finding> findings = assess_horn(horn, band, unit);
    // Computed before the file is touched, so a band without values ends the command with nothing
    // written. The findings are printed last, once the figure is in place.
    const figures::SweepFigure figure = sweep_figure(horn, band, unit, findings);
    draw_to_file(sweep->first.output_path, [&](cairo_t* cr, const figures::Rect& frame) {
      figures::draw_sweep_figure(cr, frame, figure);
    });
    std::cerr << findings_for_stderr(findings);
  });

  auto pattern = std::make_shared<std::pair<FigureOptions, PatternOptionsText>>();
  CLI::App* pattern_command = add_figure_command(
      *plot, "pattern", "E- and H-plane cuts, rectangular in dB and polar, with the beamwidths", pattern->first);
  add_pattern_options(*pattern_command, pattern->second);
  pattern_command->callback([pattern] {
    const LengthUnit unit = unit_named(pattern->first.units);
    const SourcedHorn horn = resolve_horn(pattern->first.horn, unit);
    const float frequency = working_frequency(horn);
    // This document is not put out: it carries the design, the unit and the pattern to
    // pattern_figure and gathers the findings printed at the end.
    Document document = horn_document("plot pattern", horn, at_frequency(frequency), unit, false);
    document.pattern = compute_pattern(frequency, horn.design.horn, pattern->second, classical_only(), document.findings);
    draw_to_file(pattern->first.output_path, [&](cairo_t* cr, const figures::Rect& frame) {
      figures::draw_pattern_figure(cr, frame, pattern_figure(document));
    });
    std::cerr << findings_for_stderr(document.findings);
  });

  // In order: the figure's options, the results path, the cut frequency and the models. The
  // callback unpacks them by position, and the two strings have the same type, so swapping them
  // would still compile.
  auto simulation = std::make_shared<std::tuple<FigureOptions, std::string, std::string, ModelOptionsText>>();
  CLI::App* simulation_command = add_figure_command(
      *plot, "simulation",
      "The aperture model and a full-wave run (simulate --format json) overlaid: gain and S11 against frequency, "
      "E- and H-plane cuts",
      std::get<0>(*simulation));
  simulation_command->add_option("--results", std::get<1>(*simulation), "The JSON document of kalven-kit simulate")
      ->required();
  simulation_command->add_option("--cut-freq", std::get<2>(*simulation),
                                 "Frequency of the cuts: the run's frequency nearest to it (default: the design "
                                 "frequency, or the band's middle)");
  add_model_options(*simulation_command, std::get<3>(*simulation));
  simulation_command->footer(
      "Give the same horn as to simulate: the model's figures are computed for it. Each model of --model\n"
      "other than classical adds its directivity against frequency.\n"
      "Example: kalven-kit simulate --guide WR-90 --freq 12GHz --gain 20 --band 10:14:1 --format json -o run.json\n"
      "         kalven-kit plot simulation --guide WR-90 --freq 12GHz --gain 20 --results run.json -o run.svg");
  simulation_command->callback([simulation] {
    const auto& [figure_options, results_path, cut_frequency, model_options] = *simulation;
    const LengthUnit unit = unit_named(figure_options.units);
    const ModelChoice models = resolve_models(model_options, unit);
    const SourcedHorn horn = resolve_horn(figure_options.horn, unit);
    const std::vector<SimulatedFrequency> results = read_simulation(results_path);
    // The frequency wanted for the cuts: --cut-freq when given, otherwise the horn's design
    // frequency, otherwise the middle between the first and last results. A run from 10 to 14 GHz
    // gives 12; this is the band's middle as long as the results are in order of frequency.
    double wanted = (results.front().frequency_ghz + results.back().frequency_ghz) / 2.0;
    if (!cut_frequency.empty()) {
      wanted = value_or_usage_error(parse_frequency_ghz(cut_frequency), "--cut-freq");
    } else if (horn.frequency_ghz) {
      wanted = *horn.frequency_ghz;
    }
    const SimulatedFrequency* at = &results.front();
    // The strict comparison keeps the earlier of two equally near results: with 11 and 12 GHz in
    // the run and 11.5 wanted, the cuts are those at 11. `at` points into `results`, which must
    // stay unchanged until the figure is drawn.
    for (const SimulatedFrequency& f : results) {
      if (std::abs(f.frequency_ghz - wanted) < std::abs(at->frequency_ghz - wanted)) at = &f;
    }
    // Filled while the figure is being drawn, because the further models are computed there. The
    // findings can therefore be read only after draw_to_file has returned.
    ResponseFailures failures;
    draw_to_file(figure_options.output_path, [&](cairo_t* cr, const figures::Rect& frame) {
      draw_simulation(cr, frame, results, *at, horn, unit, models, failures);
    });
    std::cerr << findings_for_stderr(failures.findings());
  });

  // The throat section starts as "auto", which throat_section recognises and the option's help
  // shows as the default.
  auto horn = std::make_shared<std::pair<FigureOptions, std::string>>(FigureOptions{}, "auto");
  CLI::App* horn_command = add_figure_command(
      *plot, "horn", "A to-scale drawing of the horn, top and side views, with its dimensions", horn->first);
  horn_command
      ->add_option("--throat-section", horn->second,
                   "Straight guide-sized section behind the throat, or auto: build's default for the default flange "
                   "and a 2 mm wall (the derived bolt-clearance rule)")
      ->capture_default_str();
  horn_command->callback([horn] {
    const LengthUnit unit = unit_named(horn->first.units);
    const SourcedHorn sourced = resolve_horn(horn->first.horn, unit);
    const std::vector<Finding> findings = assess_horn(sourced, frequencies_of(sourced), unit);
    // Worked out before the drawing starts, so that an unreadable --throat-section ends the
    // command before the output file is touched.
    const double section_mm = throat_section(horn->second, sourced, unit);
    draw_to_file(horn->first.output_path, [&](cairo_t* cr, const figures::Rect& frame) {
      figures::draw_drawing_figure(cr, frame, horn_drawing(sourced, unit, section_mm));
    });
    std::cerr << findings_for_stderr(findings);
  });
}

}  // namespace kalven::kit
