// Fuzzes the reader of kalven's report files behind kalven-kit's
// --from-report: any bytes give a horn or a one-line error of printable text
// naming a line, never a crash, a hang or a read out of bounds.
#include <cstdint>
#include <sstream>
#include <string>

#include "kit/report_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const auto parsed = kalven::kit::read_report(in, "report");
  if (const std::string* error = std::get_if<std::string>(&parsed)) {
    if (error->rfind("report:", 0) != 0) __builtin_trap();
    for (const char c : *error)
      if (c < 0x20 || c > 0x7e) __builtin_trap();  // one line of printable text
  }
  return 0;
}
