// What every subcommand does with its horn once resolved: one assessment
// that refuses a horn that cannot be built or cannot work, and the documents
// built on it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fabrication/horn_dimensions.h"
#include "kit/document.h"
#include "kit/horn_source.h"
#include "kit/model_options.h"

namespace kalven::kit {

// The findings of the horn used at `frequencies` (none for a horn only drawn
// or built). A finding of severity error ends the command with its status:
// kPhysicsError below the TE-10 cutoff, kUsageError for a horn that cannot
// be built. `table_beamwidths`: the output carries the design tables'
// beamwidths, so their warnings apply.
std::vector<Finding> assess_horn(const SourcedHorn& horn, const std::optional<Band>& frequencies,
                                 const LengthUnit& unit, bool table_beamwidths = true);

// A one-point band at a frequency.
Band at_frequency(float frequency_ghz);

// A horn's document, its design and inputs filled in and its findings those
// of assess_horn at `frequencies` (none for a horn only drawn or built); no
// rows, no pattern, no gain yet.
Document horn_document(const std::string& command, const SourcedHorn& horn, const std::optional<Band>& frequencies,
                       const LengthUnit& unit, bool table_beamwidths = true);

// The gain reached at `frequency_ghz`, as kalven's design summary gives it;
// NaN and a warning in `document` when it cannot be computed.
float document_gain_db(Document& document, float frequency_ghz, const Horn& horn);

// The document of a horn's response over a band (sweep, analyse), before
// its rows: the horn's gain at its design frequency (or the band's start).
// Each chosen model other than classical adds its column set to the rows;
// the classical columns stay only when it is chosen.
Document response_document(const std::string& command, const SourcedHorn& horn, const Band& band,
                           const LengthUnit& unit, const ModelChoice& models);

// The frequencies a horn that is drawn or built is assessed at: its working
// frequency, if it has one.
std::optional<Band> frequencies_of(const SourcedHorn& horn);

// The title-block rows of a drawing or cut sheet that tell what the horn was
// made for: label and text.
std::vector<std::pair<std::string, std::string>> horn_title_rows(const SourcedHorn& horn);

// The horn's inside dimensions as the fabrication outputs take them, mm.
fabrication::HornDimensions horn_dimensions_mm(const SourcedHorn& horn);

}  // namespace kalven::kit
