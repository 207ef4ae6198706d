// kalven-kit analyse: a horn given by its dimensions (a measured or bought
// horn) at one frequency or over a band.
#include <memory>

#include "kit/horn_source.h"
#include "kit/document_output.h"
#include "kit/horn_documents.h"
#include "kit/subcommands.h"

namespace kalven::kit {

void add_analyse_command(CLI::App& app) {
  // The quantities stay as typed until the callback, because the unit they are read with is itself
  // an option and may come later on the command line.
  struct Options {
    HornSourceOptions horn;
    std::string frequency;
    std::string band;
    ModelOptionsText models;
    OutputOptions output;
  };
  // The parser writes into these fields after this function has returned. Shared ownership, with a
  // copy held by the callback, keeps them alive until then.
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "analyse", "Gain, beamwidths and phase centres of a horn given by its dimensions, at a frequency or over a band");
  command->alias("analyze");
  DimensionOptions& dimensions = options->horn.dimensions;
  command->add_option("--aperture", dimensions.aperture, "Aperture WIDTHxHEIGHT (inside), such as 116.7x79.4mm")
      ->required();
  command->add_option("--guide", options->horn.design.guide,
                      "Feed waveguide: a standard designation (WR-90) or WIDTHxHEIGHT with a unit")
      ->required();
  CLI::Option* length =
      command->add_option("--length", dimensions.length, "Axial length, throat to aperture; both slant radii are fitted to it");
  // Each radius excludes the length but not the other radius, so the two can be given together.
  command->add_option("--h-radius", dimensions.h_radius, "H-plane slant radius lH")->excludes(length);
  command->add_option("--e-radius", dimensions.e_radius, "E-plane slant radius lE")->excludes(length);
  CLI::Option* frequency = command->add_option("--freq", options->frequency, "Frequency, with GHz or MHz");
  // The parser refuses a band given with a frequency, but accepts neither; the callback catches
  // that case.
  command->add_option("--band", options->band, "Band START:STOP:STEP in GHz, such as 10:14:0.1")->excludes(frequency);
  add_model_options(*command, options->models);
  add_output_options(*command, options->output);
  command->footer("Example: kalven-kit analyse --aperture 4.595x3.127in --guide WR-90 --length 5.069in --band 10:14:1");
  command->callback([options] {
    const LengthUnit unit = options->output.unit();
    const ModelChoice models = resolve_models(options->models, unit);
    Band band{};
    if (!options->band.empty()) {
      band = value_or_usage_error(parse_band(options->band), "--band");
    } else if (!options->frequency.empty()) {
      const float f = value_or_usage_error(parse_frequency_ghz(options->frequency), "--freq");
      // A single frequency is turned into a band as well, so the steps below handle one form only.
      band = at_frequency(f);
    } else {
      throw CommandError(kUsageError, "give a frequency by --freq or a band by --band");
    }
    // Resolved after the band, so a missing or unreadable frequency is reported before any trouble
    // with the horn.
    const SourcedHorn horn = resolve_horn(options->horn, unit);
    put_out_response(response_document("analyse", horn, band, unit, models), horn.design.horn, band, models.settings,
                     options->output);
  });
}

}  // namespace kalven::kit
