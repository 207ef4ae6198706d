/*
 * Checks a resolved horn and builds the documents and drawing data that describe it. Each document
 * passes through assess_horn, so a horn with an error finding throws before its document exists. A
 * response document is a plain horn document with row settings, the band and one gain added. A
 * gain that cannot be computed does not end the command: it becomes a warning or a left-out title
 * row.
 */
#include "kit/horn_documents.h"

#include <cstdio>
#include <limits>

namespace kalven::kit {

std::vector<Finding> assess_horn(const SourcedHorn& horn, const std::optional<Band>& frequencies,
                                 const LengthUnit& unit, bool table_beamwidths) {
  std::vector<Finding> findings =
      assess({horn.design.horn, horn.guide.size, horn.design.axial_length, frequencies, unit, table_beamwidths});
  // The first error finding decides the message and exit status, and later ones are not reported.
  // Findings of lower severity are returned for the document to carry.
  for (const Finding& finding : findings)
    if (finding.severity == Finding::Severity::error) throw CommandError(finding.status, finding.message);
  return findings;
}

// Start and stop coincide, so the step of 1 adds no second point: 10 GHz gives {10, 10, 1}.
Band at_frequency(float frequency_ghz) { return {frequency_ghz, frequency_ghz, 1.0f}; }

Document horn_document(const std::string& command, const SourcedHorn& horn, const std::optional<Band>& frequencies,
                       const LengthUnit& unit, bool table_beamwidths) {
  // The gain of 0 is a placeholder until a caller sets it, as response_document does.
  return {.command = command,
          .inputs = horn.inputs,
          .design = horn.design,
          .gain_db = 0.0f,
          .has_rows = false,
          .pattern = std::nullopt,
          .findings = assess_horn(horn, frequencies, unit, table_beamwidths),
          .unit = unit};
}

float document_gain_db(Document& document, float frequency_ghz, const Horn& horn) {
  const Parsed<float> gain = gain_reached_db(frequency_ghz, horn);
  if (const std::string* error = std::get_if<std::string>(&gain)) {
    add_finding(document.findings, {Finding::Severity::warning, "response-incomplete",
                                 "the gain at " + shortest_text(frequency_ghz) + " GHz could not be computed (" +
                                     *error + "): it is left empty"});
    // NaN marks the gain as missing, where 0 would read as a real gain of 0 dB.
    return std::numeric_limits<float>::quiet_NaN();
  }
  return std::get<float>(gain);
}

Document response_document(const std::string& command, const SourcedHorn& horn, const Band& band,
                           const LengthUnit& unit, const ModelChoice& models) {
  // The whole band is assessed, not just the frequency whose gain is quoted below.
  Document document = horn_document(command, horn, band, unit);
  document.has_rows = true;
  document.classical_rows = models.has(GainModel::classical);
  document.row_models = models.others();
  document.inputs["band_GHz"] = {{"start", exact(band.start_ghz)}, {"stop", exact(band.stop_ghz)},
                                 {"step", exact(band.step_ghz)}};
  // A horn with a frequency of 10 GHz swept from 8 to 12 quotes its gain at 10; one without a
  // frequency quotes it at 8. This may add a warning, so the findings must already be in place.
  document.gain_db = document_gain_db(document, horn.frequency_ghz.value_or(band.start_ghz), horn.design.horn);
  return document;
}

std::optional<Band> frequencies_of(const SourcedHorn& horn) {
  if (!horn.frequency_ghz) return std::nullopt;
  return at_frequency(*horn.frequency_ghz);
}

std::vector<std::pair<std::string, std::string>> horn_title_rows(const SourcedHorn& horn) {
  const auto fixed = [](float value, int decimals) {
    // The longest float has 39 digits before the point, so with sign, three decimals and
    // terminator it fits in 64 characters.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    return std::string(text);
  };
  std::vector<std::pair<std::string, std::string>> rows;
  if (horn.frequency_ghz) rows.emplace_back("Frequency", fixed(*horn.frequency_ghz, 3) + " GHz");
  if (horn.gain_goal_db) rows.emplace_back("Gain goal", fixed(*horn.gain_goal_db, 2) + " dB");
  // The actual gain needs a frequency, and a failed computation drops the row without a warning,
  // since there is no document here to hold one.
  if (horn.frequency_ghz)
    if (const Parsed<float> gain = gain_reached_db(*horn.frequency_ghz, horn.design.horn); std::holds_alternative<float>(gain))
      rows.emplace_back("Actual gain", fixed(std::get<float>(gain), 2) + " dB");
  return rows;
}

fabrication::HornDimensions horn_dimensions_mm(const SourcedHorn& horn) {
  const auto millimetres = [](float inches) { return static_cast<double>(from_inches(inches, kMillimetres)); };
  // The order is positional: aperture, then guide, then axial length. Swapping the pairs would
  // still compile and would exchange the horn's mouth and throat.
  return {millimetres(horn.design.horn.width), millimetres(horn.design.horn.height),
          millimetres(horn.guide.size.width), millimetres(horn.guide.size.height),
          millimetres(horn.design.axial_length)};
}

}  // namespace kalven::kit
