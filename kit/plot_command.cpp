// kalven-kit plot sweep|pattern|horn: figures of a horn's response over a
// band, of its pattern cuts, and a to-scale drawing of it, as SVG, PDF or
// PNG (chosen by the output file's extension).
#include <cmath>
#include <iostream>
#include <cstdio>
#include <memory>

#include "fabrication/flange.h"
#include "fabrication/horn_solid.h"
#include "figures/canvas.h"
#include "figures/drawing_figure.h"
#include "figures/page.h"
#include "figures/pattern_figure.h"
#include "figures/sweep_figure.h"
#include "kit/output_file.h"
#include "kit/subcommands.h"

namespace kalven::kit {
namespace {

using figures::Point;
using figures::Series;

constexpr float kPatternFloorShownDb = -40.0f;  // the lowest level the pattern figure shows
constexpr double kMarkedLevelsDb[] = {-3.0, -10.0};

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
  const std::optional<figures::FileFormat> format = figures::format_from_extension(path);
  if (!format) throw CommandError(kUsageError, "-o: '" + path + "' must end in .svg, .pdf or .png");
  try {
    publish_file(path, [&](const std::string& temporary) {
      figures::Canvas canvas(temporary, *format, figures::kLandscapePage.width, figures::kLandscapePage.height);
      draw(canvas.context(), figures::inside_margins(figures::kLandscapePage));
      canvas.finish();
    });
  } catch (const std::runtime_error& error) {
    throw CommandError(kFileError, error.what());
  }
}

Series series_of(std::string label, const std::vector<ResponseRow>& rows, float ResponseRow::*field, float scale = 1.0f) {
  Series series{std::move(label), {}};
  for (const ResponseRow& row : rows) series.points.push_back({row.frequency_ghz, row.*field * scale});
  return series;
}

figures::SweepFigure sweep_figure(const Document& document) {
  const std::vector<ResponseRow>& rows = document.rows;
  const float per_inch = document.unit.per_inch;
  return {"Frequency response of the " + horn_name(*document.design, document.unit),
          "Frequency (GHz)",
          {{"Gain (dB)", {series_of("Gain", rows, &ResponseRow::gain_db)}},
           {"Beamwidth (deg)",
            {series_of("E plane, 3 dB", rows, &ResponseRow::e_3db), series_of("H plane, 3 dB", rows, &ResponseRow::h_3db),
             series_of("E plane, 10 dB", rows, &ResponseRow::e_10db),
             series_of("H plane, 10 dB", rows, &ResponseRow::h_10db)}},
           {"Phase centre behind aperture (" + std::string(document.unit.name) + ")",
            {series_of("E plane", rows, &ResponseRow::e_phase_centre, per_inch),
             series_of("H plane", rows, &ResponseRow::h_phase_centre, per_inch)}}}};
}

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
  for (const auto& [label, points] : {std::pair{"E plane", &pattern.e_plane}, std::pair{"H plane", &pattern.h_plane}}) {
    Series series{label, {}};
    for (const PatternPoint& point : *points) series.points.push_back({point.angle_deg, point.relative_db});
    figure.planes.push_back(std::move(series));
  }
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

// One view of the horn: its walls from the throat (x = 0) to the aperture
// (x = L), `guide` wide at the throat and `aperture` wide at the mouth, the
// straight throat section `section` long behind the throat, and the feed
// guide drawn behind that.
figures::DrawingView horn_view(std::string title, double length, double section, double aperture, double guide,
                               const char* aperture_name, const char* guide_name, const char* wall_name,
                               const LengthUnit& unit) {
  const auto text = [&](const char* name, double value) {
    return std::string(name) + " " + fixed(value, length_decimals(unit)) + " " + std::string(unit.name);
  };
  const double stub = 0.25 * length;  // the feed guide's length drawn behind the section
  figures::DrawingView view{std::move(title), {}, {}};
  view.outlines.push_back({{{0.0, -guide / 2}, {length, -aperture / 2}, {length, aperture / 2}, {0.0, guide / 2}}, true});
  if (section > 0.0)
    view.outlines.push_back({{{0.0, -guide / 2}, {-section, -guide / 2}, {-section, guide / 2}, {0.0, guide / 2}}, true});
  view.outlines.push_back(
      {{{-section, -guide / 2}, {-section - stub, -guide / 2}, {-section - stub, guide / 2}, {-section, guide / 2}}, false});
  const double wall = std::hypot(length, (aperture - guide) / 2);
  view.dimensions.push_back({{length, -aperture / 2}, {length, aperture / 2}, -0.12 * length, text(aperture_name, aperture),
                             figures::Measure::vertical});
  // The guide's dimension stands left of the stub; the length's below the mouth.
  view.dimensions.push_back({{-section, guide / 2}, {-section, -guide / 2}, -(stub + 0.08 * length), text(guide_name, guide),
                             figures::Measure::vertical});
  view.dimensions.push_back({{0.0, -guide / 2}, {length, -aperture / 2}, -((aperture - guide) / 2 + 0.1 * length),
                             text("L", length), figures::Measure::horizontal});
  if (section > 0.0)
    view.dimensions.push_back({{-section, -guide / 2}, {0.0, -guide / 2}, -((aperture - guide) / 2 + 0.1 * length),
                               text("s", section), figures::Measure::horizontal});
  view.dimensions.push_back({{0.0, guide / 2}, {length, aperture / 2}, 0.1 * length, text(wall_name, wall),
                             figures::Measure::aligned});
  return view;
}

// The straight throat section: as given, or the build's default for a body
// with the default flange and wall (fabrication's bolt-clearance rule).
double throat_section(const std::string& given, const SourcedHorn& horn, const LengthUnit& unit) {
  const auto mm = [](float inches) { return static_cast<double>(from_inches(inches, kMillimetres)); };
  if (given == "auto") {
    constexpr double kDefaultWallMm = 2.0;  // build's --wall default
    const fabrication::HornDimensions dimensions{mm(horn.design.horn.width), mm(horn.design.horn.height),
                                                 mm(horn.guide.size.width), mm(horn.guide.size.height),
                                                 mm(horn.design.axial_length)};
    try {
      return fabrication::default_throat_section_mm(
          dimensions, fabrication::default_flange(dimensions.guide_width_mm, dimensions.guide_height_mm, kDefaultWallMm),
          kDefaultWallMm);
    } catch (const std::invalid_argument&) {
      return 0.0;  // a horn the body cannot be built for: drawn without a section
    }
  }
  if (const Parsed<float> zero = parse_real(given); std::holds_alternative<float>(zero) && std::get<float>(zero) == 0.0f)
    return 0.0;
  return mm(value_or_usage_error(parse_length_inches(given, unit), "--throat-section"));
}

figures::DrawingFigure horn_drawing(const SourcedHorn& horn, const LengthUnit& unit, double section_mm) {
  const HornDesign& d = horn.design;
  const auto length = [&](float inches) { return static_cast<double>(from_inches(inches, unit)); };
  const int decimals = length_decimals(unit);
  const double section = section_mm / static_cast<double>(kMillimetres.per_inch / unit.per_inch);
  std::vector<figures::TitleRow> rows;
  if (horn.design_frequency_ghz) rows.push_back({"Frequency", fixed(*horn.design_frequency_ghz, 3) + " GHz"});
  if (horn.gain_goal_db) rows.push_back({"Gain goal", fixed(*horn.gain_goal_db, 2) + " dB"});
  if (horn.design_frequency_ghz)
    rows.push_back({"Actual gain", fixed(gain_reached_db(*horn.design_frequency_ghz, d.horn), 2) + " dB"});
  rows.push_back({"Guide", (horn.guide.designation.empty() ? "" : horn.guide.designation + ", ") +
                               fixed(length(horn.guide.size.width), decimals) + " x " +
                               fixed(length(horn.guide.size.height), decimals) + " " + std::string(unit.name)});
  rows.push_back({"Slant radii lH, lE", fixed(length(d.horn.h_radius), decimals) + ", " +
                                            fixed(length(d.horn.e_radius), decimals) + " " + std::string(unit.name)});
  rows.push_back({"Straight throat section s", fixed(section, decimals) + " " + std::string(unit.name)});
  rows.push_back({"Units", "lengths in " + std::string(unit.name == "in" ? "inches" : unit.name) + ", inside dimensions"});
  return {"Pyramidal horn, aperture " + fixed(length(d.horn.width), 1) + " x " + fixed(length(d.horn.height), 1) + " " +
              std::string(unit.name),
          {horn_view("Top view (H plane)", length(d.axial_length), section, length(d.horn.width),
                     length(horn.guide.size.width), "A", "a", "H-plane wall", unit),
           horn_view("Side view (E plane)", length(d.axial_length), section, length(d.horn.height),
                     length(horn.guide.size.height), "B", "b", "E-plane wall", unit)},
          "KALVEN pyramidal horn: drawing",
          rows,
          std::string(unit.name),
          static_cast<double>(kMillimetres.per_inch / unit.per_inch)};
}

// The options every figure takes: the horn, the unit and the file.
struct FigureOptions {
  HornSourceOptions horn;
  std::string units = "mm";
  std::string output_path;
};

CLI::App* add_figure_command(CLI::App& plot, const std::string& name, const std::string& description,
                             FigureOptions& options) {
  CLI::App* command = plot.add_subcommand(name, description);
  add_horn_source_options(*command, options.horn);
  command->add_option("--units", options.units, "Length unit of lengths typed without one and of the figure")
      ->check(CLI::IsMember({"mm", "cm", "in"}))
      ->capture_default_str();
  command->add_option("-o,--output", options.output_path, "The figure file: .svg, .pdf or .png")->required();
  return command;
}

}  // namespace

void add_plot_command(CLI::App& app) {
  CLI::App* plot = app.add_subcommand("plot", "Figures as SVG, PDF or PNG: plot sweep, plot pattern, plot horn");
  plot->require_subcommand(1);

  auto sweep = std::make_shared<std::pair<FigureOptions, std::string>>();
  CLI::App* sweep_command = add_figure_command(
      *plot, "sweep", "Gain, 3 dB and 10 dB beamwidths and phase centres against frequency", sweep->first);
  sweep_command->add_option("--band", sweep->second, "Band START:STOP:STEP in GHz, such as 10:14:0.1")->required();
  sweep_command->callback([sweep] {
    const LengthUnit unit = *length_unit_named(sweep->first.units);
    const Band band = value_or_usage_error(parse_band(sweep->second), "--band");
    const Document document = response_document("plot sweep", resolve_horn(sweep->first.horn, unit), band, unit);
    refuse_errors(document.findings);
    std::cerr << findings_for_stderr(document.findings);
    draw_to_file(sweep->first.output_path, [&](cairo_t* cr, const figures::Rect& frame) {
      figures::draw_sweep_figure(cr, frame, sweep_figure(document));
    });
  });

  auto pattern = std::make_shared<std::pair<FigureOptions, PatternOptionsText>>();
  CLI::App* pattern_command = add_figure_command(
      *plot, "pattern", "E- and H-plane cuts, rectangular in dB and polar, with the beamwidths", pattern->first);
  add_pattern_options(*pattern_command, pattern->second);
  pattern_command->callback([pattern] {
    const LengthUnit unit = *length_unit_named(pattern->first.units);
    const SourcedHorn horn = resolve_horn(pattern->first.horn, unit);
    const float frequency = working_frequency(pattern->first.horn.design.frequency, horn);
    const float frequencies[] = {frequency};
    Document document = horn_document("plot pattern", horn, frequencies, unit);
    refuse_errors(document.findings);
    document.pattern = compute_pattern(frequency, horn.design.horn, pattern->second);
    std::cerr << findings_for_stderr(document.findings);
    draw_to_file(pattern->first.output_path, [&](cairo_t* cr, const figures::Rect& frame) {
      figures::draw_pattern_figure(cr, frame, pattern_figure(document));
    });
  });

  auto horn = std::make_shared<std::pair<FigureOptions, std::string>>(FigureOptions{}, "auto");
  CLI::App* horn_command = add_figure_command(
      *plot, "horn", "A to-scale drawing of the horn, top and side views, with its dimensions", horn->first);
  horn_command
      ->add_option("--throat-section", horn->second,
                   "Straight guide-sized section behind the throat, or auto: build's default for the default flange "
                   "and a 2 mm wall (the derived bolt-clearance rule)")
      ->capture_default_str();
  horn_command->callback([horn] {
    const LengthUnit unit = *length_unit_named(horn->first.units);
    const SourcedHorn sourced = resolve_horn(horn->first.horn, unit);
    const double section_mm = throat_section(horn->second, sourced, unit);
    draw_to_file(horn->first.output_path, [&](cairo_t* cr, const figures::Rect& frame) {
      figures::draw_drawing_figure(cr, frame, horn_drawing(sourced, unit, section_mm));
    });
  });
}

}  // namespace kalven::kit
