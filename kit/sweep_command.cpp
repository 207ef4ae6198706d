// kalven-kit sweep: the frequency response of a horn over a band.
#include <memory>

#include "kit/horn_source.h"
#include "kit/subcommands.h"

namespace kalven::kit {

Document horn_document(const std::string& command, const SourcedHorn& horn, std::span<const float> frequencies,
                       const LengthUnit& unit) {
  return {.command = command,
          .inputs = horn.inputs,
          .design = horn.design,
          .gain_db = 0.0f,
          .rows = {},
          .pattern = std::nullopt,
          .findings = assess({horn.design.horn, horn.guide.size, horn.design.axial_length, frequencies, unit}),
          .unit = unit};
}

Document response_document(const std::string& command, const SourcedHorn& horn, const Band& band,
                           const LengthUnit& unit) {
  std::vector<float> frequencies;
  for (int32_t n = 0; n < band_point_count(band); ++n) frequencies.push_back(band_frequency(band, n));
  Document document = horn_document(command, horn, frequencies, unit);
  document.inputs["band_GHz"] = {{"start", exact(band.start_ghz)}, {"stop", exact(band.stop_ghz)},
                                 {"step", exact(band.step_ghz)}};
  if (has_error(document.findings)) return document;
  document.gain_db = gain_reached_db(horn.design_frequency_ghz.value_or(band.start_ghz), horn.design.horn);
  try {
    document.rows = sweep_band(horn.design.horn, band);
  } catch (const MathDomainError& error) {
    throw CommandError(kImpossibleDesign, std::string("the response has no value: ") + error.what());
  }
  return document;
}

void add_sweep_command(CLI::App& app) {
  struct Options {
    HornSourceOptions horn;
    std::string band;
    OutputOptions output;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand("sweep", "Gain, beamwidths and phase centres of a horn over a band");
  add_horn_source_options(*command, options->horn);
  command->add_option("--band", options->band, "Band START:STOP:STEP in GHz, such as 10:14:0.1")->required();
  add_output_options(*command, options->output);
  command->footer(
      "A designed horn's rows are kalven's rows for the same horn and frequencies, bit for bit.\n"
      "Example: kalven-kit sweep --guide WR-90 --freq 12GHz --gain 20 --band 10:14:0.5");
  command->callback([options] {
    const LengthUnit unit = options->output.unit();
    const Band band = value_or_usage_error(parse_band(options->band), "--band");
    put_out(response_document("sweep", resolve_horn(options->horn, unit), band, unit), options->output);
  });
}

}  // namespace kalven::kit
