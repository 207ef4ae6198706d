// kalven-kit build: what people cut and print to make the horn: 1:1 cut
// sheets of the four walls (SVG, PDF tiled over pages, DXF) and a 3D model
// of the body with its flange (binary STL, parametric OpenSCAD source).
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

double millimetres(float inches) { return static_cast<double>(from_inches(inches, kMillimetres)); }

// A thickness: a length, or 0 for none.
double thickness_mm(const std::string& text, const LengthUnit& unit, std::string_view option) {
  if (const Parsed<float> zero = parse_real(text); std::holds_alternative<float>(zero) && std::get<float>(zero) == 0.0f)
    return 0.0;
  return millimetres(value_or_usage_error(parse_length_inches(text, unit), option));
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::vector<fabrication::TitleRow> title_rows(const SourcedHorn& horn) {
  std::vector<fabrication::TitleRow> rows;
  if (horn.design_frequency_ghz) rows.push_back({"Frequency", fixed(*horn.design_frequency_ghz, 3) + " GHz"});
  if (horn.gain_goal_db) rows.push_back({"Gain goal", fixed(*horn.gain_goal_db, 2) + " dB"});
  if (horn.design_frequency_ghz)
    rows.push_back({"Actual gain", fixed(gain_reached_db(*horn.design_frequency_ghz, horn.design.horn), 2) + " dB"});
  if (!horn.guide.designation.empty()) rows.push_back({"Guide", horn.guide.designation});
  return rows;
}

// A 3D model, made in memory (tens of kB) and written as one output, whose
// write errors give their cause.
void write_model(const std::string& path, const std::function<void(std::ostream&)>& write) {
  std::ostringstream model;
  write(model);
  write_output(path, model.view());
}

void build(const BuildOptions& options) {
  const LengthUnit unit = unit_named(options.units);
  const auto extension = std::filesystem::path(options.output_path).extension().string();
  const auto format = kBuildFormats.find(extension);
  if (format == kBuildFormats.end())
    throw CommandError(kUsageError, "-o: '" + options.output_path + "' must end in .dxf, .svg, .pdf, .stl or .scad");
  const SourcedHorn horn = resolve_horn(options.horn, unit);
  const fabrication::HornDimensions dimensions{millimetres(horn.design.horn.width), millimetres(horn.design.horn.height),
                                               millimetres(horn.guide.size.width), millimetres(horn.guide.size.height),
                                               millimetres(horn.design.axial_length)};
  const double sheet_mm = thickness_mm(options.sheet, unit, "--sheet");
  const double wall_mm = thickness_mm(options.wall, unit, "--wall");
  const bool flange = options.flange == "auto";

  fabrication::SheetOptions sheet{.panels = {.sheet_thickness_mm = sheet_mm, .tabs = options.tabs},
                                  .flange = flange,
                                  .unit = unit.name == "in" ? fabrication::DisplayUnit::inch : fabrication::DisplayUnit::mm,
                                  .paper = std::nullopt,
                                  .title_rows = title_rows(horn)};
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
        if (!(wall_mm > 0.0)) throw std::invalid_argument("--wall: a printed body needs a wall thickness above 0");
        write_model(path, [&](std::ostream& out) {
          fabrication::write_binary_stl(out, fabrication::horn_body_mesh(dimensions, wall_mm, plate));
        });
        break;
      case BuildFormat::scad:
        if (!(wall_mm > 0.0)) throw std::invalid_argument("--wall: a printed body needs a wall thickness above 0");
        write_model(path, [&](std::ostream& out) { fabrication::write_openscad(out, dimensions, wall_mm, plate); });
        break;
    }
  } catch (const std::invalid_argument& error) {
    throw CommandError(kUsageError, std::string("cannot build this horn: ") + error.what());
  } catch (const std::runtime_error& error) {
    throw CommandError(kFileError, error.what());
  }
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
  command->callback([options] { build(*options); });
}

}  // namespace kalven::kit
