/*
 * Turns a finished document into output, either in one piece or as a stream of rows. A streamed
 * response goes out as head, rows and tail through a buffer in front of an OutputFile, and
 * commit() must come last. An exception before that leaves a regular target file as it was.
 * Findings go to standard error only after the output is committed, and only for CSV.
 */
#include "kit/document_output.h"

#include <iostream>

#include "kit/output_file.h"
#include "kit/partial_response.h"

namespace kalven::kit {
namespace {

// Bytes gathered before they are written.
constexpr size_t kWriteChunk = 1 << 16;

// An output written in chunks as it is made.
class ChunkedOutput {
 public:
  explicit ChunkedOutput(const std::string& path) : file_(path) {}
  void write(const std::string& bytes) {
    pending_ += bytes;
    // The whole buffer goes out once it reaches 65536 bytes: 65500 pending plus a row of 100 makes
    // one write of 65600.
    if (pending_.size() >= kWriteChunk) flush();
  }
  void commit() {
    // Rows short of a full chunk are still pending here, and no destructor writes them.
    flush();
    file_.commit();
  }

 private:
  void flush() {
    file_.write(pending_);
    pending_.clear();
  }
  OutputFile file_;
  std::string pending_;
};

void findings_to_stderr(const Document& document, Format format) {
  if (format == Format::csv) std::cerr << findings_for_stderr(document.findings);
}

}  // namespace

void put_out(const Document& document, const OutputOptions& options) {
  const Format format = options.output_format();
  write_output(options.output_path, render(document, format));
  findings_to_stderr(document, format);
}

void put_out_response(Document document, const Horn& horn, const Band& band, const ModelSettings& settings,
                      const OutputOptions& options) {
  const Format format = options.output_format();
  ChunkedOutput output(options.output_path);
  DocumentStream stream(document, format);
  ResponseFailures failures;
  bool started = false;
  std::vector<ModelResponse> models(document.row_models.size());
  const bool any_value = for_each_partial_response(horn, band, failures, [&](const ResponseRow& row) {
    // The head waits for the first row, so a band that yields none has written nothing when the
    // error below is thrown.
    if (!started) output.write(stream.head());
    started = true;
    for (size_t m = 0; m < models.size(); ++m)
      models[m] = partial_model_response(document.row_models[m], row.frequency_ghz, horn, settings, failures);
    output.write(stream.row(row, models));
  });
  if (!any_value) throw failures.no_value_error();
  // The warnings are complete only after the last row, so they join the document before the tail
  // and the CSV findings are made.
  for (Finding& finding : failures.findings()) add_finding(document.findings, std::move(finding));
  output.write(stream.tail());
  output.commit();
  findings_to_stderr(document, format);
}

}  // namespace kalven::kit
