// Fuzzes the free-form reader: the first byte chooses one to three integer or
// real targets, the rest is the typed input, split into lines.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "textio/free_form_input.h"

namespace {

class BytesAsLines final : public kalven::textio::LineSource {
 public:
  BytesAsLines(const uint8_t* data, size_t size) : text_(reinterpret_cast<const char*>(data), size) {}
  bool next_line(std::string& line) override {
    if (position_ >= text_.size()) return false;
    const size_t end = std::min(text_.find('\n', position_), text_.size());
    line = text_.substr(position_, end - position_);
    position_ = end + 1;
    return true;
  }

 private:
  std::string text_;
  size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t shape = data[0];
  const size_t count = 1 + shape % 3;
  int32_t integers[3] = {7, 7, 7};
  float reals[3] = {7.0f, 7.0f, 7.0f};
  std::vector<kalven::textio::FreeFormTarget> targets;
  for (size_t i = 0; i < count; ++i) {
    if (shape & (8u << i)) targets.emplace_back(&integers[i]);
    else targets.emplace_back(&reals[i]);
  }
  BytesAsLines lines(data + 1, size - 1);
  const kalven::textio::ReadStatus status = kalven::textio::read_free_form(lines, targets);
  // A real target holds a finite value: the reader never makes an infinity or a NaN.
  for (const float value : reals)
    if (!std::isfinite(value)) std::abort();
  (void)status;
  return 0;
}
