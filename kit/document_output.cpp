#include "kit/document_output.h"

#include <iostream>

#include "kit/output_file.h"

namespace kalven::kit {

void refuse_errors(const std::vector<Finding>& findings) {
  for (const Finding& finding : findings)
    if (finding.severity == Finding::Severity::error) throw CommandError(kPhysicsError, finding.message);
}

int put_out(const Document& document, const OutputOptions& options) {
  refuse_errors(document.findings);
  const Format format = options.output_format();
  if (format == Format::csv) std::cerr << findings_for_stderr(document.findings);
  try {
    write_output(options.output_path, render(document, format));
  } catch (const std::runtime_error& error) {
    throw CommandError(kFileError, error.what());
  }
  return kSuccess;
}

}  // namespace kalven::kit
