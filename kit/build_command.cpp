// kalven-kit build: what people cut and print to make the horn: 1:1 cut
// sheets of the four walls (SVG, PDF tiled over pages, DXF) and a 3D model
// of the body with its flange (binary STL, parametric OpenSCAD source).
#include <iostream>
#include <memory>
#include <sstream>

#include "fabrication/cut_layout.h"
#include "fabrication/cut_sheet.h"
#include "fabrication/dxf_writer.h"
#include "fabrication/flange.h"
#include "fabrication/horn_mesh.h"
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
  bool tabs = false;
  std::string paper = "a4";
  std::string output_path;
};

// The thickest sheet or wall taken, mm: thicker is no longer a sheet or a
// wall around a horn's inside (a typo such as 1e30, or a unit mistaken).
constexpr double kThickestMm = 50.0;

bool is_cut_sheet(BuildFormat format) { return format == BuildFormat::dxf || format == BuildFormat::svg || format == BuildFormat::pdf; }

// A thickness: a length from 0 to kThickestMm, or 0 for none; mm.
double thickness_mm(const std::string& text, const LengthUnit& unit, std::string_view option) {
  if (const Parsed<float> zero = parse_real(text); std::holds_alternative<float>(zero) && std::get<float>(zero) == 0.0f)
    return 0.0;
  const double mm = static_cast<double>(from_inches(value_or_usage_error(parse_length_inches(text, unit), option), kMillimetres));
  if (!(mm <= kThickestMm))
    throw CommandError(kUsageError, std::string(option) + ": '" + text + "' is too thick (at most " +
                                        shortest_text(static_cast<float>(kThickestMm)) + " mm)");
  return mm;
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
  const auto extension = std::filesystem::path(options.output_path).extension().string();
  const auto format = kBuildFormats.find(extension);
  if (format == kBuildFormats.end())
    throw CommandError(kUsageError, "-o: '" + options.output_path + "' must end in .dxf, .svg, .pdf, .stl or .scad");
  refuse_options_that_do_not_apply(command, format->second);
  const SourcedHorn horn = resolve_horn(options.horn, unit);
  const std::vector<Finding> findings = assess_horn(horn, frequencies_of(horn), unit);
  const fabrication::HornDimensions dimensions = horn_dimensions_mm(horn);
  const double sheet_mm = thickness_mm(options.sheet, unit, "--sheet");
  const double wall_mm = thickness_mm(options.wall, unit, "--wall");
  const bool flange = options.flange == "auto";
  if (!is_cut_sheet(format->second) && !(wall_mm > 0.0))
    throw CommandError(kUsageError, "--wall: a printed body needs a wall thickness above 0");

  std::vector<fabrication::TitleRow> title_rows;
  for (const auto& [label, text] : horn_title_rows(horn)) title_rows.push_back({label, text});
  if (!horn.guide.designation.empty()) title_rows.push_back({"Guide", horn.guide.designation});
  fabrication::SheetOptions sheet{.panels = {.sheet_thickness_mm = sheet_mm, .tabs = options.tabs},
                                  .flange = flange,
                                  .unit = unit.name == "in" ? fabrication::DisplayUnit::inch : fabrication::DisplayUnit::mm,
                                  .paper = std::nullopt,
                                  .title_rows = title_rows};
  try {
    fabrication::check_dimensions(dimensions);
    std::optional<fabrication::FlangePlate> plate;
    if (flange) {
      plate = fabrication::default_flange(dimensions.guide_width_mm, dimensions.guide_height_mm, wall_mm);
      fabrication::check_flange(*plate, dimensions, wall_mm);
    }
    const std::string& path = options.output_path;
    switch (format->second) {
      case BuildFormat::dxf:
        publish_file(path, [&](const std::string& file) {
          fabrication::write_dxf(file, fabrication::cut_layout(dimensions, sheet).drawing);
        });
        break;
      case BuildFormat::svg:
        publish_file(path, [&](const std::string& file) {
          fabrication::write_cut_sheet(file, figures::FileFormat::svg, fabrication::cut_layout(dimensions, sheet));
        });
        break;
      case BuildFormat::pdf:
        sheet.paper = options.paper == "letter" ? fabrication::Paper::letter : fabrication::Paper::a4;
        publish_file(path, [&](const std::string& file) {
          fabrication::write_cut_sheet(file, figures::FileFormat::pdf, fabrication::cut_layout(dimensions, sheet));
        });
        break;
      case BuildFormat::stl:
        write_model(path, [&](std::ostream& out) {
          fabrication::write_binary_stl(out, fabrication::horn_body_mesh(dimensions, wall_mm, plate));
        });
        break;
      case BuildFormat::scad:
        write_model(path, [&](std::ostream& out) { fabrication::write_openscad(out, dimensions, wall_mm, plate); });
        break;
    }
  } catch (const std::invalid_argument& error) {
    throw CommandError(kUsageError, std::string("cannot build this horn: ") + error.what());
  }
  std::cerr << findings_for_stderr(findings);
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
  command->add_option("--flange", options->flange, "A flange plate with four bolt holes at the throat: auto or none")
      ->check(CLI::IsMember({"auto", "none"}))
      ->capture_default_str();
  command->add_flag("--tabs", options->tabs, "Glue or solder tabs, with their fold lines, on the cut walls");
  command->add_option("--paper", options->paper, "Paper of a PDF's pages: a4 or letter")
      ->check(CLI::IsMember({"a4", "letter"}))
      ->capture_default_str();
  command->add_option("-o,--output", options->output_path, "The file: .dxf (mm, R12), .svg, .pdf, .stl (binary) or .scad")
      ->required();
  command->footer(
      "SVG and PDF print at true size (1:1): check the 100 mm (or 4 in) scale bar. A PDF whose walls do not fit one\n"
      "page is tiled over pages with registration marks. The flange is a rule derived from the guide size, not a\n"
      "standard flange.\n"
      "Example: kalven-kit build --guide WR-90 --freq 12GHz --gain 20 --sheet 1.6mm --tabs -o horn.pdf");
  command->callback([options, command] { build(*command, *options); });
}

}  // namespace kalven::kit
