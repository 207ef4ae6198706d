// kalven-kit pattern: the far-field E- and H-plane cuts of a horn at one
// frequency, from the aperture model the gain uses.
#include <limits>
#include <memory>

#include "analysis/horn_gain.h"
#include "core/decibels.h"
#include "kit/document_output.h"
#include "kit/horn_documents.h"
#include "kit/partial_response.h"
#include "kit/subcommands.h"

namespace kalven::kit {

// The angles are bound as text and parsed in compute_pattern, so that a bad number is reported
// under its option's name whichever command took the options.
void add_pattern_options(CLI::App& command, PatternOptionsText& options) {
  command.add_option("--from", options.from_deg, "First angle of the cuts, degrees from boresight")->capture_default_str();
  command.add_option("--to", options.to_deg, "Last angle, degrees")->capture_default_str();
  command.add_option("--step", options.step_deg, "Angle step, degrees")->capture_default_str();
  command.add_flag("--obliquity", options.obliquity,
                   "Apply the obliquity factor (1 + cos theta) / 2 to the aperture field's pattern");
}

namespace {

// A model's cuts without values, at the angles of `angles`.
ModelCuts empty_cuts(GainModel model, const std::vector<PatternPoint>& angles) {
  // The angles come from a cut already computed, so a failed model's rows still match the
  // classical ones point for point, with NaN for their levels.
  constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
  std::vector<PatternPoint> empty;
  for (const PatternPoint& point : angles) empty.push_back({point.angle_deg, kNone, kNone});
  return {model, empty_model_response(), empty, empty};
}

// The classical cuts and beamwidths; a math error ends the command.
PatternTable classical_pattern(float frequency_ghz, const Horn& horn, AngleRange range, kalven::PatternOptions model) {
  // Everything in the table is computed inside one guarded call: a math error in the gain, a cut
  // or a beamwidth discards the whole table, as no partly filled one is returned.
  try {
    return throwing_math_errors("pattern_cut", [&] {
      return PatternTable{frequency_ghz,
                          model.obliquity,
                          power_ratio_to_db(horn_gain(frequency_ghz, horn)),
                          pattern_cut(frequency_ghz, horn, PatternPlane::e, range, model),
                          pattern_cut(frequency_ghz, horn, PatternPlane::h, range, model),
                          pattern_beamwidths(frequency_ghz, horn, PatternPlane::e, model),
                          pattern_beamwidths(frequency_ghz, horn, PatternPlane::h, model)};
    });
  } catch (const MathDomainError& error) {
    throw CommandError(kImpossibleDesign, std::string("the pattern has no value: ") + error.what());
  }
}

}  // namespace

// Parses and checks the angles, computes the classical cuts, then adds the chosen further models
// beside them. The classical cuts are computed even when that model was not chosen, because their
// angles shape the empty cuts of a failed model; `table.classical` records whether it was chosen.
PatternTable compute_pattern(float frequency_ghz, const Horn& horn, const PatternOptionsText& options,
                             const ModelChoice& models, std::vector<Finding>& findings) {
  const AngleRange range{value_or_usage_error(parse_real(options.from_deg), "--from"),
                         value_or_usage_error(parse_real(options.to_deg), "--to"),
                         value_or_usage_error(parse_real(options.step_deg), "--step")};
  // The first two comparisons are negated so that NaN is refused too: `step <= 0` would be false
  // for NaN and let it through. Equal first and last angles are allowed, and so are -90 and 90
  // themselves.
  if (!(range.step_deg > 0.0f) || !(range.to_deg >= range.from_deg) || range.from_deg < -90.0f || range.to_deg > 90.0f)
    throw CommandError(kUsageError, "--from, --to, --step: the angles must run upwards by a positive step within "
                                    "-90 to 90 degrees, the forward half-space where the aperture model holds");
  PatternTable table = classical_pattern(frequency_ghz, horn, range, {.obliquity = options.obliquity});
  // The range has passed the checks above, so an empty cut is taken to mean too many angles. This
  // stops the command before the other models are computed.
  if (table.e_plane.empty()) throw CommandError(kUsageError, "--from, --to, --step: too many angles");
  table.classical = models.has(GainModel::classical);
  // A further model that meets a math error is left empty, as in the rows of a sweep.
  ResponseFailures failures;
  for (const GainModel other : models.others()) {
    // A model succeeds or fails as a whole: an error in its H cut also drops its E cut and its
    // response. The models after it are still computed.
    table.models.push_back(partial_model(other, frequency_ghz, "model_cut", failures, empty_cuts(other, table.e_plane), [&] {
      return ModelCuts{other, model_response(other, frequency_ghz, horn, models.settings),
                       model_cut(other, frequency_ghz, horn, PatternPlane::e, range, models.settings),
                       model_cut(other, frequency_ghz, horn, PatternPlane::h, range, models.settings)};
    }));
  }
  // Read after the loop, when failures with the same quantity and cause have been merged.
  for (Finding& finding : failures.findings()) add_finding(findings, std::move(finding));
  return table;
}

void add_pattern_command(CLI::App& app) {
  struct Options {
    HornSourceOptions horn;
    PatternOptionsText pattern;
    ModelOptionsText models;
    OutputOptions output;
  };
  // The callback runs during parsing, after this function has returned. The options live on the
  // heap, and the callback's copy of the pointer keeps alive the strings that CLI11 writes into.
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "pattern", "Far-field E- and H-plane cuts of a horn at one frequency, relative to boresight and in dBi");
  add_horn_source_options(*command, options->horn);
  add_pattern_options(*command, options->pattern);
  add_model_options(*command, options->models);
  add_output_options(*command, options->output);
  command->footer(
      "The aperture model is the one the gain uses: uniform across the height, a half cosine across the\n"
      "width, a quadratic phase over both. At boresight the dBi level is the horn's gain.\n"
      "Other models (--model) give their cuts beside it; theirs always carry the element factor\n"
      "(1 + cos theta) / 2, and the diffraction model's E plane comes from its rays.\n"
      "Example: kalven-kit pattern --guide WR-90 --freq 12GHz --gain 20 --step 1");
  command->callback([options] {
    // The unit comes first because the models' and the horn's lengths typed without a unit are
    // read in it.
    const LengthUnit unit = options->output.unit();
    const ModelChoice models = resolve_models(options->models, unit);
    const SourcedHorn horn = resolve_horn(options->horn, unit);
    const float frequency = working_frequency(horn);
    // The cuts' beamwidths come from the pattern, not the design tables.
    Document document = horn_document("pattern", horn, at_frequency(frequency), unit, false);
    document.gain_db = document_gain_db(document, frequency, horn.design.horn);
    // Findings of the further models join the document's own list, so this must come before the
    // document is put out.
    document.pattern = compute_pattern(frequency, horn.design.horn, options->pattern, models, document.findings);
    put_out(document, options->output);
  });
}

}  // namespace kalven::kit
