// Lines typed in advance, for the reads and the dialog in-process; the input
// ends after the last one.
#pragma once

#include <string>
#include <vector>

#include "textio/line_source.h"

namespace kalven::test_support {

class ScriptedLines final : public textio::LineSource {
 public:
  explicit ScriptedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool next_line(std::string& line) override {
    if (next_ == lines_.size()) return false;
    line = lines_[next_++];
    return true;
  }
  size_t lines_taken() const { return next_; }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

}  // namespace kalven::test_support
