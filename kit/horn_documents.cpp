#include "kit/horn_documents.h"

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
                           const LengthUnit& unit, const ModelChoice& models) {
  std::vector<float> frequencies;
  for (int32_t n = 0; n < band_point_count(band); ++n) frequencies.push_back(band_frequency(band, n));
  Document document = horn_document(command, horn, frequencies, unit);
  document.inputs["band_GHz"] = {{"start", exact(band.start_ghz)}, {"stop", exact(band.stop_ghz)},
                                 {"step", exact(band.step_ghz)}};
  if (has_error(document.findings)) return document;
  document.gain_db = gain_reached_db(horn.design_frequency_ghz.value_or(band.start_ghz), horn.design.horn);
  try {
    document.rows = sweep_band(horn.design.horn, band);
    document.classical_rows = models.has(GainModel::classical);
    for (GainModel model : models.others()) {
      ModelRows set{model, {}};
      for (const ResponseRow& row : document.rows)
        set.responses.push_back(throwing_math_errors(
            "model_response", [&] { return model_response(model, row.frequency_ghz, horn.design.horn, models.settings); }));
      document.model_rows.push_back(std::move(set));
    }
  } catch (const MathDomainError& error) {
    throw CommandError(kImpossibleDesign, std::string("the response has no value: ") + error.what());
  }
  return document;
}

}  // namespace kalven::kit
