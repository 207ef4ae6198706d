// kalven-kit design: sizes a horn as kalven's dialog does, from flags.
#include <memory>

#include "kit/document_output.h"
#include "kit/horn_documents.h"
#include "kit/partial_response.h"
#include "kit/subcommands.h"
#include "synthesis/model_sizing.h"

namespace kalven::kit {
namespace {

// Sizes the horn for a gain model; a goal the model cannot be brought to is a CommandError.
ModelSizing size_for_model(const DesignedHorn& designed, GainModel model) {
  // Only a math failure is translated below; the CommandError thrown inside the block keeps its
  // own message.
  try {
    const ModelSizing sizing = design_horn_for_model(designed.goal, designed.fixer, model);
    // A sizing that fails to converge comes back as a result with `reached` unset, not as an
    // exception, so the flag has to be tested before the design is used.
    if (!sizing.reached)
      throw CommandError(kImpossibleDesign, "the " + std::string(gain_model_name(model)) +
                                                " model's gain does not settle on the goal: " +
                                                std::to_string(sizing.model_gain_dbi) + " dB after " +
                                                std::to_string(sizing.passes) + " sizings");
    return sizing;
  } catch (const MathDomainError& error) {
    throw CommandError(kImpossibleDesign, std::string("no horn reaches this goal for the model (") + error.what() + ")");
  }
}

}  // namespace

// Registers the subcommand and its flags; the sizing itself waits in the callback, which CLI11
// runs once parsing has filled the options. The callback designs the classical horn first, resizes
// it if another model was asked for, then builds the document and puts it out.
void add_design_command(CLI::App& app) {
  struct Options {
    DesignOptions design;
    std::string model = "classical";
    OutputOptions output;
  };
  // CLI11 keeps references to these fields and writes them during the parse, after this function
  // has returned. The callback's copy of the pointer keeps them alive; a local struct would leave
  // the references dangling.
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "design", "Size a pyramidal horn with nearly equal E- and H-plane 3 dB beamwidths for a gain goal");
  add_design_options(*command, options->design, true);
  command
      ->add_option("--model", options->model,
                   "Gain model the horn is sized for: classical (kalven's), spherical or diffraction. The classical\n"
                   "sizing keeps its shape; its gain goal is corrected until the model's gain meets the goal within 0.005 dB")
      ->check(CLI::IsMember({"classical", "spherical", "diffraction"}))
      ->capture_default_str();
  add_output_options(*command, options->output);
  command->footer(
      "The numbers are those of the kalven dialog for the same inputs, bit for bit.\n"
      "Example: kalven-kit design --guide WR-90 --freq 12GHz --gain 20 --units in");
  command->callback([options] {
    // The output unit also serves as the default unit when the guide is read.
    const LengthUnit unit = options->output.unit();
    DesignedHorn designed = design_from_options(options->design, unit);
    const float frequency = designed.goal.frequency_ghz;
    std::optional<ModelSizingNote> model_sizing;
    // Dereferenced without a test: this relies on the --model check, so a name added to that list
    // must also be known to gain_model_named.
    if (const GainModel model = *gain_model_named(options->model); model != GainModel::classical) {
      const ModelSizing sizing = size_for_model(designed, model);
      model_sizing = ModelSizingNote{model, sizing.model_gain_dbi, sizing.classical_design};
      // From here on designed.gain_db still belongs to the classical horn, while designed.design
      // is the resized one. The note above keeps the classical design for the document.
      designed.design = sizing.design;
    }
    Json inputs = design_inputs(designed, unit);
    // The key appears only for a model other than classical.
    if (model_sizing) inputs["model"] = options->model;
    Document document = horn_document("design", {designed.design, designed.guide, frequency, designed.gain_goal_db, inputs},
                                      at_frequency(frequency), unit);
    // After a resize the stored gain no longer matches the horn, so the gain is worked out again
    // from the document and the new horn.
    document.gain_db = model_sizing ? document_gain_db(document, frequency, designed.design.horn) : designed.gain_db;
    document.model_sizing = model_sizing;
    // The horn's response at its own frequency, which a sweep of it would give.
    ResponseFailures failures;
    // Called for the failures it records; the response itself is not used. They must join the
    // findings before put_out, which ends the command on a finding of severity error.
    partial_response_at(frequency, designed.design.horn, failures);
    for (Finding& finding : failures.findings()) add_finding(document.findings, std::move(finding));
    put_out(document, options->output);
  });
}

}  // namespace kalven::kit
