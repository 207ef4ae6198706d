// kalven-kit build: what people cut and print to make the horn: 1:1 cut
// sheets of the four walls (SVG, PDF tiled over pages, DXF) and a 3D model
// of the body with its flange (binary STL, parametric OpenSCAD source).
#include <algorithm>
#include <cmath>
#include <cctype>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>

#include "fabrication/cut_layout.h"
#include "fabrication/cut_sheet.h"
#include "fabrication/dxf_writer.h"
#include "fabrication/flange.h"
#include "fabrication/horn_mesh.h"
#include "fabrication/horn_solid.h"
#include "fabrication/openscad_source.h"
#include "fabrication/stl_writer.h"
#include "kit/output_file.h"
#include "kit/horn_documents.h"
#include "kit/output_options.h"
#include "kit/subcommands.h"

namespace kalven::kit {
namespace {

enum class BuildFormat { dxf, svg, pdf, stl, scad };

const std::map<std::string, BuildFormat> kBuildFormats = {{".dxf", BuildFormat::dxf}, {".svg", BuildFormat::svg},
                                                          {".pdf", BuildFormat::pdf}, {".stl", BuildFormat::stl},
                                                          {".scad", BuildFormat::scad}};

struct BuildOptions {
  HornSourceOptions horn;
  std::string units = "mm";
  std::string sheet = "0";
  std::string wall = "2mm";
  std::string flange = "auto";
  std::string flange_holes;  // COUNTxDIAMETER@PITCH_XxPITCH_Y; empty: the rule's
  std::string flange_size;   // WIDTHxHEIGHT of the plate; empty: derived
  std::string throat_section = "auto";
  bool tabs = false;
  std::string paper = "a4";
  std::string output_path;
  std::string format = "text";  // of the summary on standard output
};

// The thickest sheet or wall taken, mm: thicker is no longer a sheet or a
// wall around a horn's inside (a typo such as 1e30, or a unit mistaken).
constexpr double kThickestMm = 50.0;

bool is_cut_sheet(BuildFormat format) { return format == BuildFormat::dxf || format == BuildFormat::svg || format == BuildFormat::pdf; }

double millimetres(float inches) { return static_cast<double>(from_inches(inches, kMillimetres)); }

// A thickness: a length from 0 to kThickestMm, or 0 for none; mm.
double thickness_mm(const std::string& text, const LengthUnit& unit, std::string_view option) {
  const double mm = millimetres(value_or_usage_error(parse_length_or_none_inches(text, unit), option));
  if (!(mm <= kThickestMm))
    throw CommandError(kUsageError, std::string(option) + ": '" + text + "' is too thick (at most " +
                                        shortest_text(static_cast<float>(kThickestMm)) + " mm)");
  return mm;
}

// The longest straight throat section taken, in guide widths, when that is
// longer than the horn: the section is there to clear the flange's bolts, and
// a longer one is a feed guide of its own (a typo such as 1e6 would tile a
// cut sheet over millions of pages).
constexpr double kLongestSectionGuideWidths = 10.0;

// The straight throat section's length, mm: a length, or 0 for none, at most
// the horn's axial length or ten guide widths, whichever is longer.
double section_length_mm(const std::string& text, const LengthUnit& unit,
                         const fabrication::HornDimensions& dimensions) {
  const double mm = millimetres(value_or_usage_error(parse_length_or_none_inches(text, unit), "--throat-section"));
  const double longest =
      std::max(dimensions.axial_length_mm, kLongestSectionGuideWidths * dimensions.guide_width_mm);
  if (!(mm <= longest))
    throw CommandError(kUsageError, "--throat-section: '" + text + "' is longer than the horn or ten guide widths (at most " +
                                        shortest_text(static_cast<float>(std::round(longest * 1000.0) / 1000.0)) + " mm here)");
  return mm;
}

// The trailing letters of a quantity: its unit, if any ("mm" of "30x20mm").
std::string unit_suffix(const std::string& text) {
  std::size_t start = text.size();
  while (start > 0 && std::isalpha(static_cast<unsigned char>(text[start - 1]))) --start;
  return text.substr(start);
}

// The plate --flange-holes and --flange-size give, on the rule's plate for
// what they leave open: COUNTxDIAMETER@PITCH_XxPITCH_Y, a unit on the pitch
// also serving a diameter typed without one; an outline of the pitch plus
// 1.5 diameters all round (as the rule keeps), at least the rule's plate.
fabrication::FlangePlate flange_plate(const BuildOptions& options, const LengthUnit& unit,
                                      const fabrication::HornDimensions& horn, double wall_mm) {
  fabrication::FlangePlate plate = fabrication::default_flange(horn.guide_width_mm, horn.guide_height_mm, wall_mm);
  if (!options.flange_holes.empty()) {
    const std::string& text = options.flange_holes;
    const std::size_t at = text.find('@');
    const std::size_t cross = text.find_first_of("xX");
    const std::string format_error = "'" + text + "' is not a hole pattern COUNTxDIAMETER@PITCH_XxPITCH_Y, such as 4x3.4@30x20mm";
    if (at == std::string::npos || cross == std::string::npos || cross > at)
      throw CommandError(kUsageError, "--flange-holes: " + format_error);
    const Parsed<float> count = parse_real(text.substr(0, cross));
    if (!std::holds_alternative<float>(count) || (std::get<float>(count) != 4.0f && std::get<float>(count) != 8.0f))
      throw CommandError(kUsageError, "--flange-holes: the count must be 4 (the pitch rectangle's corners) or 8 (its side middles too)");
    const std::string pitch = text.substr(at + 1);
    std::string diameter = text.substr(cross + 1, at - cross - 1);
    if (unit_suffix(diameter).empty()) diameter += unit_suffix(pitch);
    const Size pitches = value_or_usage_error(parse_size_inches(pitch, unit), "--flange-holes");
    plate.hole_count = static_cast<int>(std::get<float>(count));
    plate.hole_diameter_mm = millimetres(value_or_usage_error(parse_length_inches(diameter, unit), "--flange-holes"));
    plate.hole_pitch_x_mm = millimetres(pitches.width);
    plate.hole_pitch_y_mm = millimetres(pitches.height);
    plate.width_mm = std::max(plate.width_mm, plate.hole_pitch_x_mm + 3.0 * plate.hole_diameter_mm);
    plate.height_mm = std::max(plate.height_mm, plate.hole_pitch_y_mm + 3.0 * plate.hole_diameter_mm);
  }
  if (!options.flange_size.empty()) {
    const Size outline = value_or_usage_error(parse_size_inches(options.flange_size, unit), "--flange-size");
    plate.width_mm = millimetres(outline.width);
    plate.height_mm = millimetres(outline.height);
  }
  return plate;
}

// A 3D model, made in memory (tens of kB) and written as one output, whose
// write errors give their cause.
void write_model(const std::string& path, const std::function<void(std::ostream&)>& write) {
  std::ostringstream model;
  write(model);
  write_output(path, model.view());
}

// Options that the chosen output cannot use are refused, not ignored.
void refuse_options_that_do_not_apply(const CLI::App& command, BuildFormat format) {
  const auto given = [&](const char* option) { return command.count(option) > 0; };
  if (is_cut_sheet(format)) {
    if (given("--wall")) throw CommandError(kUsageError, "--wall: a cut sheet has no wall thickness (use --sheet)");
    if (command.get_option("--units")->as<std::string>() == "cm")
      throw CommandError(kUsageError, "--units: cut sheets are labelled in mm or in, not cm");
  } else {
    if (given("--sheet") || given("--tabs"))
      throw CommandError(kUsageError, std::string(given("--sheet") ? "--sheet" : "--tabs") +
                                          ": a printed body (STL, OpenSCAD) is not cut from sheet (use --wall)");
  }
  if (format != BuildFormat::pdf && given("--paper"))
    throw CommandError(kUsageError, "--paper: only a PDF has pages");
}

void build(const CLI::App& command, const BuildOptions& options) {
  const LengthUnit unit = unit_named(options.units);
  // Standard output carries the summary; the file needs its name, which says its format.
  if (options.output_path.empty() || options.output_path == "-")
    throw CommandError(kUsageError, "-o: build writes a named file (.dxf, .svg, .pdf, .stl or .scad); standard "
                                    "output carries a summary of it");
  const auto extension = std::filesystem::path(options.output_path).extension().string();
  const auto format = kBuildFormats.find(extension);
  if (format == kBuildFormats.end())
    throw CommandError(kUsageError, "-o: '" + options.output_path + "' must end in .dxf, .svg, .pdf, .stl or .scad");
  refuse_options_that_do_not_apply(command, format->second);
  const SourcedHorn horn = resolve_horn(options.horn, unit);
  Document summary = horn_document("build", horn, frequencies_of(horn), unit);
  summary.has_gain = horn.frequency_ghz.has_value();
  summary.gain_db = summary.has_gain ? document_gain_db(summary, *horn.frequency_ghz, horn.design.horn)
                                     : std::numeric_limits<float>::quiet_NaN();
  const fabrication::HornDimensions dimensions = horn_dimensions_mm(horn);
  const double sheet_mm = thickness_mm(options.sheet, unit, "--sheet");
  const double wall_mm = thickness_mm(options.wall, unit, "--wall");
  const bool flange = options.flange == "auto";
  if (!is_cut_sheet(format->second) && !(wall_mm > 0.0))
    throw CommandError(kUsageError, "--wall: a printed body needs a wall thickness above 0");
  if (!flange && (!options.flange_holes.empty() || !options.flange_size.empty()))
    throw CommandError(kUsageError, "--flange-holes and --flange-size describe a flange: not with --flange none");
  const bool section_given = options.throat_section != "auto";
  const double section_mm = section_given ? section_length_mm(options.throat_section, unit, dimensions) : 0.0;
  // The material the pieces are made of: the cut sheet, or the printed wall.
  const double material_mm = is_cut_sheet(format->second) ? sheet_mm : wall_mm;

  std::vector<figures::TitleRow> title_rows;
  for (const auto& [label, text] : horn_title_rows(horn)) title_rows.push_back({label, text});
  if (!horn.guide.designation.empty()) title_rows.push_back({"Guide", horn.guide.designation});
  std::optional<fabrication::FlangePlate> plate;
  if (flange) plate = flange_plate(options, unit, dimensions, material_mm);
  try {
    fabrication::check_dimensions(dimensions);
    if (plate) fabrication::check_flange(*plate, dimensions, material_mm);
    // The straight section below the throat: as given, or the least that
    // clears the bolts (none without a flange).
    fabrication::HornDimensions body = dimensions;
    body.throat_section_mm =
        section_given || !plate ? section_mm : fabrication::default_throat_section_mm(dimensions, *plate, material_mm);
    summary.build = BuildRecord{.file = options.output_path,
                                .cut_sheet = is_cut_sheet(format->second),
                                .material_mm = material_mm,
                                .tabs = options.tabs,
                                .throat_section_mm = body.throat_section_mm,
                                .throat_section_given = section_given || !plate,
                                .flange = plate,
                                .flange_holes_given = !options.flange_holes.empty(),
                                .flange_outline_given = !options.flange_size.empty()};
    fabrication::SheetOptions sheet{.panels = {.sheet_thickness_mm = sheet_mm, .tabs = options.tabs},
                                    .flange = flange,
                                    .flange_plate = plate,
                                    .unit = unit.name == "in" ? fabrication::DisplayUnit::inch : fabrication::DisplayUnit::mm,
                                    .paper = std::nullopt,
                                    .title_rows = title_rows};
    const std::string& path = options.output_path;
    switch (format->second) {
      case BuildFormat::dxf:
        publish_file(path, [&](const std::string& file) {
          fabrication::write_dxf(file, fabrication::cut_layout(body, sheet).drawing);
        });
        break;
      case BuildFormat::svg:
        publish_file(path, [&](const std::string& file) {
          fabrication::write_cut_sheet(file, figures::FileFormat::svg, fabrication::cut_layout(body, sheet));
        });
        break;
      case BuildFormat::pdf:
        sheet.paper = options.paper == "letter" ? fabrication::Paper::letter : fabrication::Paper::a4;
        publish_file(path, [&](const std::string& file) {
          fabrication::write_cut_sheet(file, figures::FileFormat::pdf, fabrication::cut_layout(body, sheet));
        });
        break;
      case BuildFormat::stl:
        write_model(path, [&](std::ostream& out) {
          fabrication::write_binary_stl(out, fabrication::horn_body_mesh(body, wall_mm, plate));
        });
        break;
      case BuildFormat::scad:
        write_model(path, [&](std::ostream& out) { fabrication::write_openscad(out, body, wall_mm, plate); });
        break;
    }
  } catch (const std::invalid_argument& error) {
    throw CommandError(kUsageError, std::string("cannot build this horn: ") + error.what());
  }
  // What was built, and the horn's findings, on standard output.
  std::cout << render(summary, options.format == "json" ? Format::json : Format::text);
}

}  // namespace

void add_build_command(CLI::App& app) {
  auto options = std::make_shared<BuildOptions>();
  CLI::App* command = app.add_subcommand(
      "build", "Cut templates (SVG, PDF, DXF) and 3D models (STL, OpenSCAD) of a horn, at true size");
  add_horn_source_options(*command, options->horn);
  add_units_option(*command, options->units);
  command->add_option("--sheet", options->sheet,
                      "Sheet thickness of the cut walls: the inside sizes are kept and the top and bottom walls "
                      "grow to lap over the side walls (0 for card or foil)")
      ->capture_default_str();
  command->add_option("--wall", options->wall, "Wall thickness of the printed body (STL, OpenSCAD)")->capture_default_str();
  command->add_option("--flange", options->flange, "A flange plate with bolt holes at the throat: auto or none")
      ->check(CLI::IsMember({"auto", "none"}))
      ->capture_default_str();
  command->add_option("--flange-holes", options->flange_holes,
                      "Bolt holes to match the mating flange, COUNTxDIAMETER@PITCH_XxPITCH_Y (4 at the pitch "
                      "rectangle's corners, or 8 with its side middles), such as 4x3.4@30x20mm; default: the "
                      "derived rule");
  command->add_option("--flange-size", options->flange_size,
                      "Outline of the flange plate, WIDTHxHEIGHT; default: the holes' pitch plus 1.5 hole diameters "
                      "all round, at least the derived rule's plate");
  command->add_option("--throat-section", options->throat_section,
                      "Length of a straight guide-sized section between the flange and the flare, or auto: the "
                      "least length that keeps the walls out of the bolts' room (a circle of one hole diameter about "
                      "each hole, max(3 mm, 1.8 diameters) high over the flange face); at most the horn's axial length "
                      "or ten guide widths, whichever is longer")
      ->capture_default_str();
  command->add_option("--format", options->format,
                      "Form of the summary printed on standard output: text or json. It gives the horn's design, the "
                      "throat section and the flange's plate and holes (each given or by rule), the sheet or wall, "
                      "the file written and the horn's warnings")
      ->check(CLI::IsMember({"text", "json"}))
      ->capture_default_str();
  command->add_flag("--tabs", options->tabs, "Glue or solder tabs, with their fold lines, on the cut walls");
  command->add_option("--paper", options->paper, "Paper of a PDF's pages: a4 or letter")
      ->check(CLI::IsMember({"a4", "letter"}))
      ->capture_default_str();
  command->add_option("-o,--output", options->output_path,
                      "The file: .dxf (mm, R12), .svg, .pdf, .stl (binary) or .scad")
      ->required();
  command->footer(
      "SVG and PDF print at true size (1:1): check the 100 mm (or 4 in) scale bar. A PDF whose walls do not fit one\n"
      "page is tiled over pages with registration marks and a page map. The flange is a rule derived from the guide\n"
      "size, not a standard flange: --flange-holes matches it to the mating flange. The throat section's default is\n"
      "the derived bolt-clearance rule; 0 starts the flare at the flange. A summary of what was built goes to\n"
      "standard output (--format json for JSON), the horn's warnings with it.\n"
      "Example: kalven-kit build --guide WR-90 --freq 12GHz --gain 20 --sheet 1.6mm --tabs -o horn.pdf");
  command->callback([options, command] { build(*command, *options); });
}

}  // namespace kalven::kit
