// kalven-kit sweep: the frequency response of a designed horn, or of the
// horn of a report that kalven wrote, over a band.
#include <fstream>
#include <memory>

#include "kit/command_line.h"
#include "kit/report_reader.h"
#include "kit/subcommands.h"

namespace kalven::kit {
namespace {

// A horn and its guide, with the document parts that say where it came from.
struct SweptHorn {
  HornDesign design;
  Size guide;
  float gain_db;
  Json inputs;
};

SweptHorn horn_from_report(const std::string& path, const LengthUnit& unit) {
  std::ifstream file(path);
  if (!file) throw CommandError(kFileError, "cannot read '" + path + "'");
  const Parsed<ReportedHorn> parsed = read_report(file, path);
  if (const std::string* error = std::get_if<std::string>(&parsed)) throw CommandError(kFileError, *error);
  const ReportedHorn& reported = std::get<ReportedHorn>(parsed);
  Json inputs;
  inputs["report"] = path;
  inputs["frequency_GHz"] = exact(reported.frequency_ghz);
  inputs["gain_goal_dB"] = exact(reported.gain_goal_db);
  inputs["guide"] = {{"width_" + std::string(unit.name), exact(from_inches(reported.guide.width, unit))},
                     {"height_" + std::string(unit.name), exact(from_inches(reported.guide.height, unit))}};
  return {reported.design, reported.guide, gain_reached_db(reported.frequency_ghz, reported.design.horn), inputs};
}

}  // namespace

void add_sweep_command(CLI::App& app) {
  struct Options {
    DesignOptions design;
    std::string report_path;
    std::string band;
    OutputOptions output;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand("sweep", "Gain, beamwidths and phase centres of a horn over a band");
  add_design_options(*command, options->design, false);
  command->add_option("--from-report", options->report_path,
                      "Take the horn from the last design of a report FILE that kalven wrote. Its numbers carry "
                      "three decimals, so the rows are those of the report's rounded horn, not kalven's to the bit")
      ->excludes("--guide")
      ->excludes("--freq")
      ->excludes("--gain");
  command->add_option("--band", options->band, "Band START:STOP:STEP in GHz, such as 10:14:0.1")->required();
  add_output_options(*command, options->output);
  command->footer(
      "A designed horn's rows are kalven's rows for the same horn and frequencies, bit for bit.\n"
      "Example: kalven-kit sweep --guide WR-90 --freq 12GHz --gain 20 --band 10:14:0.5");
  command->callback([options] {
    const LengthUnit unit = options->output.unit();
    const Band band = value_or_usage_error(parse_band(options->band), "--band");
    SweptHorn swept;
    if (!options->report_path.empty()) {
      swept = horn_from_report(options->report_path, unit);
    } else {
      if (options->design.guide.empty() || options->design.frequency.empty() || options->design.gain_db.empty())
        throw CommandError(kUsageError, "give the horn by --guide, --freq and --gain, or by --from-report");
      const DesignedHorn designed = design_from_options(options->design, unit);
      swept = {designed.design, designed.guide.size, designed.gain_db, design_inputs(designed, unit)};
    }
    swept.inputs["band_GHz"] = {{"start", exact(band.start_ghz)}, {"stop", exact(band.stop_ghz)},
                                {"step", exact(band.step_ghz)}};
    std::vector<float> frequencies;
    for (int32_t n = 0; n < band_point_count(band); ++n) frequencies.push_back(band_frequency(band, n));
    Document document{.command = "sweep",
                      .inputs = swept.inputs,
                      .design = swept.design,
                      .gain_db = swept.gain_db,
                      .rows = {},
                      .findings = assess({swept.design.horn, swept.guide, swept.design.axial_length, frequencies, unit}),
                      .unit = unit};
    if (!has_error(document.findings)) {
      try {
        document.rows = sweep_band(swept.design.horn, band);
      } catch (const MathDomainError& error) {
        throw CommandError(kImpossibleDesign, std::string("the response has no value: ") + error.what());
      }
    }
    put_out(document, options->output);
  });
}

}  // namespace kalven::kit
