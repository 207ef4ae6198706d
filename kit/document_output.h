// Puts a document out, in the chosen format at the chosen place (standard
// output or -o), the findings to standard error where the format has no
// place for them (CSV). A response's rows are written as they are computed.
#pragma once

#include "analysis/frequency_response.h"
#include "kit/document.h"
#include "kit/errors.h"
#include "kit/output_options.h"

namespace kalven::kit {

// Puts out a document without rows.
void put_out(const Document& document, const OutputOptions& options);

// Puts out a document followed by the horn's response at every point of the
// band, each row written as soon as it is computed; the memory used does not
// grow with the band. A quantity that cannot be computed at a frequency is
// left empty and a warning names where and why; when no row has any value
// the command ends (kImpossibleDesign) with nothing put out. Each of the
// document's row_models is computed for each row as it is written, with the
// range model's distance in `settings`.
void put_out_response(Document document, const Horn& horn, const Band& band, const ModelSettings& settings,
                      const OutputOptions& options);

}  // namespace kalven::kit
