// Puts a document out: rendered in the chosen format to the chosen place,
// the findings to standard error where the format has no place for them.
#pragma once

#include <vector>

#include "kit/document.h"
#include "kit/errors.h"
#include "kit/output_options.h"

namespace kalven::kit {

// Ends the command (kPhysicsError) at the first finding of severity error.
void refuse_errors(const std::vector<Finding>& findings);

// Puts a document out: rendered in the chosen format to the chosen place;
// with CSV, findings go to standard error. A finding of severity error ends
// the command instead (kPhysicsError), with nothing put out.
int put_out(const Document& document, const OutputOptions& options);

}  // namespace kalven::kit
