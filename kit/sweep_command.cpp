// kalven-kit sweep: the frequency response of a horn over a band.
#include <memory>

#include "kit/document_output.h"
#include "kit/horn_documents.h"
#include "kit/subcommands.h"

namespace kalven::kit {

// Registers the sweep subcommand and its options on the application; nothing is computed here.
// When the command line selects sweep, the callback turns the typed texts into a unit, models, a
// band and a horn, then hands the response document to the output step.
void add_sweep_command(CLI::App& app) {
  struct Options {
    HornSourceOptions horn;
    std::string band;
    ModelOptionsText models;
    OutputOptions output;
  };
  // CLI11 binds the options to these fields by reference and fills them while parsing, after this
  // function has returned; the callback's copy of the pointer keeps them alive until then.
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand("sweep", "Gain, beamwidths and phase centres of a horn over a band");
  add_horn_source_options(*command, options->horn);
  command->add_option("--band", options->band, "Band START:STOP:STEP in GHz, such as 10:14:0.1")->required();
  add_model_options(*command, options->models);
  add_output_options(*command, options->output);
  command->footer(
      "A designed horn's rows are kalven's rows for the same horn and frequencies, bit for bit.\n"
      "Example: kalven-kit sweep --guide WR-90 --freq 12GHz --gain 20 --band 10:14:0.5");
  command->callback([options] {
    // Comes first because the models and the horn are both resolved with this unit.
    const LengthUnit unit = options->output.unit();
    const ModelChoice models = resolve_models(options->models, unit);
    const Band band = value_or_usage_error(parse_band(options->band), "--band");
    const SourcedHorn horn = resolve_horn(options->horn, unit);
    put_out_response(response_document("sweep", horn, band, unit, models), horn.design.horn, band, models.settings,
                     options->output);
  });
}

}  // namespace kalven::kit
