#include "kit/report_reader.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>
#include <vector>

namespace kalven::kit {
namespace {

// The lines of a design block as kalven writes them: labels, each followed
// by a number that ends at a blank or at the end of the line, and then the
// rest of the line (only the frequency line has one: the units).
struct LinePattern {
  std::string_view description;
  std::vector<std::string_view> labels;
  std::string_view rest_label = {};
};

const std::string_view kDesignTitle = "Design of TE-10 Mode Rectangular Horn";
const std::string_view kBannerName = "KALVEN";

constexpr std::string_view kUnitsLabel = "Units:";

const LinePattern kFrequencyLine{"Frequency (GHz): F Design Gain: G Units: U", {"Frequency (GHz):", "Design Gain:"}, kUnitsLabel};
const LinePattern kApertureLine{"Aperture: Width: A Height: B", {"Aperture: Width:", "Height:"}};
const LinePattern kRadiiLine{"Slant Radii, H Plane: lH E Plane: lE", {"Slant Radii, H Plane:", "E Plane:"}};
const LinePattern kAxialLine{"Axial Length: L", {"Axial Length:"}};
const LinePattern kSidewallLine{"Sidewall Center Lengths: H: h E: e", {"Sidewall Center Lengths: H:", "E:"}};
const LinePattern kGuideLine{"Input Waveguide Width: a Height: b", {"Input Waveguide Width:", "Height:"}};
const LinePattern kEFixedLine{"E Plane Fixed, SE: s SH: t", {"E Plane Fixed, SE:", "SH:"}};
const LinePattern kHFixedLine{"H Plane Fixed, SE: s SH: t", {"H Plane Fixed, SE:", "SH:"}};

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void skip_blanks(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
}

// The numbers after each label of the pattern; nothing when the line does not match.
std::optional<std::vector<float>> match(std::string_view line, const LinePattern& pattern) {
  std::vector<float> numbers;
  std::string_view rest = line;
  for (const std::string_view label : pattern.labels) {
    skip_blanks(rest);
    if (rest.substr(0, label.size()) != label) return std::nullopt;
    rest.remove_prefix(label.size());
    skip_blanks(rest);
    const size_t end = std::min(rest.find(' '), rest.size());
    const Parsed<float> number = parse_real(rest.substr(0, end));
    if (!std::holds_alternative<float>(number)) return std::nullopt;
    numbers.push_back(std::get<float>(number));
    rest.remove_prefix(end);
  }
  skip_blanks(rest);
  if (rest.substr(0, pattern.rest_label.size()) != pattern.rest_label) return std::nullopt;
  if (pattern.rest_label.empty() && !rest.empty()) return std::nullopt;  // a number cut in two, or more than a number
  return numbers;
}

// A line of the input, without its line end.
struct ReportLine {
  std::string text;
  size_t number = 0;   // from 1
  bool ended = false;  // by a line break, not by the end of the input
};

// kalven's report lines are under a hundred bytes: a much longer one means
// another kind of file, and refusing it keeps the memory bounded.
constexpr size_t kLongestLine = 4096;

// The title line, the empty line after it, the frequency line, the five
// dimension lines and the fixer line.
constexpr size_t kDesignBlockLines = 9;

// `text` as printable ASCII: any other byte written as \xNN.
std::string printable(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      shown += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    }
  }
  return shown;
}

enum class Read { line, end, too_long };

// Reads the line after `line` into it, at most kLongestLine bytes.
Read next_line(std::streambuf& input, ReportLine& line) {
  line.text.clear();
  line.ended = false;
  ++line.number;
  for (int c = input.sbumpc(); c != std::char_traits<char>::eof(); c = input.sbumpc()) {
    if (c == '\n') {
      line.ended = true;
      break;
    }
    if (line.text.size() == kLongestLine) return Read::too_long;
    line.text += static_cast<char>(c);
  }
  if (!line.ended && line.text.empty()) return Read::end;
  if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
  return Read::line;
}

struct Reader {
  const std::string& file_name;
  std::span<const ReportLine> block;  // the design block, from its title
  size_t end_number = 0;              // the number a line after the last would have
  size_t next = 0;

  std::string at(size_t number) const { return printable(file_name) + ":" + std::to_string(number) + ": "; }

  std::string error(const ReportLine* line, std::string_view expected) const {
    const std::string read = line != nullptr ? "'" + printable(trimmed(line->text)) + "'" : "the end of the file";
    return at(line != nullptr ? line->number : end_number) + "expected " + std::string(expected) + ", read " + read +
           " (not a report that kalven wrote?)";
  }

  const ReportLine* line_at(size_t index) const { return index < block.size() ? &block[index] : nullptr; }

  Parsed<std::vector<float>> take(const LinePattern& pattern) {
    const ReportLine* line = line_at(next);
    if (line != nullptr)
      if (auto numbers = match(line->text, pattern)) {
        if (!line->ended) return cut_short(*line);
        ++next;
        return *numbers;
      }
    return error(line, "'" + std::string(pattern.description) + "'");
  }

  std::string cut_short(const ReportLine& line) const {
    return at(line.number) + "the file ends inside '" + printable(trimmed(line.text)) +
           "', before the end of its line (cut short?)";
  }
};

// The first two lines (an empty line, the banner) and the last design block
// of the input; an error when a line is too long.
struct ReportLines {
  std::array<ReportLine, 2> opening;
  size_t opening_count = 0;
  std::vector<ReportLine> block;
  size_t end_number = 0;
};

Parsed<ReportLines> read_lines(std::istream& in, const std::string& file_name) {
  ReportLines lines;
  std::streambuf* input = in.rdbuf();
  ReportLine line;
  for (;;) {
    const Read read = input != nullptr ? next_line(*input, line) : Read::end;
    if (read == Read::end) break;
    if (read == Read::too_long)
      return printable(file_name) + ":" + std::to_string(line.number) + ": a line longer than " +
             std::to_string(kLongestLine) + " bytes (not a report that kalven wrote?)";
    if (lines.opening_count < lines.opening.size()) lines.opening[lines.opening_count++] = line;
    if (trimmed(line.text) == kDesignTitle) lines.block.clear();  // a later design replaces an earlier one
    if (!lines.block.empty() || trimmed(line.text) == kDesignTitle)
      if (lines.block.size() < kDesignBlockLines) lines.block.push_back(line);
  }
  lines.end_number = line.number;
  return lines;
}

}  // namespace

Parsed<ReportedHorn> read_report(std::istream& in, const std::string& file_name) {
  Parsed<ReportLines> read = read_lines(in, file_name);
  if (const std::string* error = std::get_if<std::string>(&read)) return *error;
  const ReportLines& lines = std::get<ReportLines>(read);
  Reader opening{file_name, std::span(lines.opening.data(), lines.opening_count), lines.end_number};
  // A report begins with an empty line, then the banner.
  if (lines.opening_count < 1 || !trimmed(lines.opening[0].text).empty())
    return opening.error(opening.line_at(0), "the report banner 'KALVEN'");
  if (lines.opening_count < 2 || trimmed(lines.opening[1].text) != kBannerName)
    return opening.error(opening.line_at(1), "the report banner 'KALVEN'");
  Reader reader{file_name, lines.block, lines.end_number};
  if (lines.block.empty()) return reader.error(nullptr, "a design block '" + std::string(kDesignTitle) + "'");
  reader.next = 2;  // the title and the empty line after it

  ReportedHorn horn{};
  const size_t frequency_index = reader.next;
  const auto frequency = reader.take(kFrequencyLine);
  if (!std::holds_alternative<std::vector<float>>(frequency)) return std::get<std::string>(frequency);
  const std::string_view line = lines.block[frequency_index].text;
  const size_t units_at = line.find(kUnitsLabel);
  const std::string_view unit_label = units_at == std::string_view::npos ? "" : trimmed(line.substr(units_at + kUnitsLabel.size()));
  const std::optional<LengthUnit> unit = unit_label == "in." ? std::optional(kInches)
                                         : unit_label == "cm" ? std::optional(kCentimetres)
                                                              : std::nullopt;
  if (!unit) return reader.error(reader.line_at(frequency_index), "the units 'in.' or 'cm' after 'Units:'");
  horn.frequency_ghz = std::get<std::vector<float>>(frequency)[0];
  horn.gain_goal_db = std::get<std::vector<float>>(frequency)[1];

  std::array<std::vector<float>, 5> blocks;
  const std::array<const LinePattern*, 5> patterns = {&kApertureLine, &kRadiiLine, &kAxialLine, &kSidewallLine, &kGuideLine};
  for (size_t i = 0; i < patterns.size(); ++i) {
    auto numbers = reader.take(*patterns[i]);
    if (!std::holds_alternative<std::vector<float>>(numbers)) return std::get<std::string>(numbers);
    for (float& value : std::get<std::vector<float>>(numbers)) value = to_inches(value, *unit);
    blocks[i] = std::get<std::vector<float>>(numbers);
  }
  horn.design.horn = Horn{blocks[0][0], blocks[0][1], blocks[1][1], blocks[1][0]};
  horn.design.axial_length = blocks[2][0];
  horn.design.h_sidewall = blocks[3][0];
  horn.design.e_sidewall = blocks[3][1];
  horn.guide = Size{blocks[4][0], blocks[4][1]};
  if (const ReportLine* fixer_line = reader.line_at(reader.next)) {
    for (const auto& [pattern, fixer] : {std::pair{&kEFixedLine, LengthFixer::e_plane}, std::pair{&kHFixedLine, LengthFixer::h_plane}}) {
      if (const auto targets = match(fixer_line->text, *pattern)) {
        if (!fixer_line->ended) return reader.cut_short(*fixer_line);
        horn.fixer = fixer;
        horn.se = (*targets)[0];
        horn.sh = (*targets)[1];
      }
    }
  }
  return horn;
}

Parsed<ReportedHorn> read_report_file(const std::string& path) {
  const auto cannot_read = [&](int error) { return "cannot read '" + printable(path) + "': " + std::strerror(error); };
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return cannot_read(errno);
  if (S_ISDIR(status.st_mode)) return cannot_read(EISDIR);
  std::ifstream file(path, std::ios::binary);
  if (!file) return cannot_read(errno != 0 ? errno : EIO);
  return read_report(file, path);
}

}  // namespace kalven::kit
