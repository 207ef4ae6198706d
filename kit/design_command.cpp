// kalven-kit design: sizes a horn as kalven's dialog does, from flags.
#include <memory>

#include "kit/document_output.h"
#include "kit/horn_documents.h"
#include "kit/subcommands.h"

namespace kalven::kit {

void add_design_command(CLI::App& app) {
  struct Options {
    DesignOptions design;
    OutputOptions output;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "design", "Size a pyramidal horn with nearly equal E- and H-plane 3 dB beamwidths for a gain goal");
  add_design_options(*command, options->design, true);
  add_output_options(*command, options->output);
  command->footer(
      "The numbers are those of the kalven dialog for the same inputs, bit for bit.\n"
      "Example: kalven-kit design --guide WR-90 --freq 12GHz --gain 20 --units in");
  command->callback([options] {
    const LengthUnit unit = options->output.unit();
    const DesignedHorn designed = design_from_options(options->design, unit);
    const float frequencies[] = {designed.goal.frequency_ghz};
    Document document = horn_document(
        "design", {designed.design, designed.guide, designed.goal.frequency_ghz, designed.gain_goal_db, design_inputs(designed, unit)},
        frequencies, unit);
    document.gain_db = designed.gain_db;
    put_out(document, options->output);
  });
}

}  // namespace kalven::kit
