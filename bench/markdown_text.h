// Number text for the markdown that the accuracy programs write.
#pragma once

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

namespace kalven {

// A number with a fixed count of decimals.
inline std::string fixed(double value, int decimals) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(decimals);
  out << value;
  return out.str();
}

// A number with its sign always written ("+0.12", "-0.12").
inline std::string signed_fixed(double value, int decimals) {
  std::string text = fixed(value, decimals);
  if (value >= 0.0) text.insert(text.begin(), '+');
  return text;
}

// The markdown file with the section under `heading` (to the next "## "
// heading) replaced by `text`, or `text` appended when it is not there yet.
inline std::string with_section(const std::string& file, std::string_view heading, const std::string& text) {
  const size_t start = file.find(heading);
  if (start == std::string::npos) return file + (file.empty() || file.ends_with("\n\n") ? "" : "\n") + text;
  const size_t next = file.find("\n## ", start + heading.size());
  return file.substr(0, start) + text + (next == std::string::npos ? "" : file.substr(next + 1));
}

// Writes the markdown file at `path` with its section under `heading`
// replaced by `text` (appended when the file has none); false when the file
// cannot be written.
inline bool write_section(const std::string& path, std::string_view heading, const std::string& text) {
  std::string file;
  if (std::ifstream in(path); in) file.assign(std::istreambuf_iterator<char>(in), {});
  std::ofstream out(path);
  out << with_section(file, heading, text);
  return static_cast<bool>(out.flush());
}

// A set of errors as "largest / RMS": the largest in size, with its sign,
// and the root mean square; values that are not numbers are left out.
struct ErrorSummary {
  double largest = 0.0;
  double sum_squares = 0.0;
  int count = 0;
  void add(double error) {
    if (std::isnan(error)) return;
    if (std::fabs(error) > std::fabs(largest)) largest = error;
    sum_squares += error * error;
    ++count;
  }
  std::string text(int decimals) const {
    if (count == 0) return "–";
    return fixed(largest, decimals) + " / " + fixed(std::sqrt(sum_squares / count), decimals);
  }
};

}  // namespace kalven
