// The documents the subcommands build for a horn: its design and findings,
// and its response over a band.
#pragma once

#include <span>
#include <string>

#include "kit/document.h"
#include "kit/horn_source.h"
#include "kit/model_options.h"

namespace kalven::kit {

// A horn's document, its design and inputs filled in and the horn assessed
// at `frequencies`; no rows, no pattern, no gain yet.
Document horn_document(const std::string& command, const SourcedHorn& horn, std::span<const float> frequencies,
                       const LengthUnit& unit);

// The document of a horn's response over a band (sweep, analyse); with an
// error finding, it holds no rows. Each chosen model other than classical
// adds its column set; the classical columns stay only when it is chosen.
Document response_document(const std::string& command, const SourcedHorn& horn, const Band& band,
                           const LengthUnit& unit, const ModelChoice& models);

}  // namespace kalven::kit
