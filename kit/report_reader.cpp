#include "kit/report_reader.h"

#include <array>
#include <span>
#include <vector>

namespace kalven::kit {
namespace {

// The lines of a design block as kalven writes them: labels, each followed
// by a number (the last label of the first line by the unit label).
struct LinePattern {
  std::string_view description;
  std::vector<std::string_view> labels;
};

const std::string_view kDesignTitle = "Design of TE-10 Mode Rectangular Horn";
const std::string_view kBannerName = "KALVEN";

const LinePattern kFrequencyLine{"Frequency (GHz): F Design Gain: G Units: U", {"Frequency (GHz):", "Design Gain:"}};
const LinePattern kApertureLine{"Aperture: Width: A Height: B", {"Aperture: Width:", "Height:"}};
const LinePattern kRadiiLine{"Slant Radii, H Plane: lH E Plane: lE", {"Slant Radii, H Plane:", "E Plane:"}};
const LinePattern kAxialLine{"Axial Length: L", {"Axial Length:"}};
const LinePattern kSidewallLine{"Sidewall Center Lengths: H: h E: e", {"Sidewall Center Lengths: H:", "E:"}};
const LinePattern kGuideLine{"Input Waveguide Width: a Height: b", {"Input Waveguide Width:", "Height:"}};
const LinePattern kEFixedLine{"E Plane Fixed, SE: s SH: t", {"E Plane Fixed, SE:", "SH:"}};
const LinePattern kHFixedLine{"H Plane Fixed, SE: s SH: t", {"H Plane Fixed, SE:", "SH:"}};

constexpr std::string_view kUnitsLabel = "Units:";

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
  return numbers;
}

struct Reader {
  std::span<const std::string> lines;
  const std::string& file_name;
  size_t next = 0;

  std::string error(size_t index, std::string_view expected) const {
    const std::string read = index < lines.size() ? "'" + std::string(trimmed(lines[index])) + "'" : "the end of the file";
    return file_name + ":" + std::to_string(index + 1) + ": expected " + std::string(expected) + ", read " + read +
           " (not a report that kalven wrote?)";
  }

  Parsed<std::vector<float>> take(const LinePattern& pattern) {
    if (next < lines.size())
      if (auto numbers = match(lines[next], pattern)) {
        ++next;
        return *numbers;
      }
    return error(next, "'" + std::string(pattern.description) + "'");
  }
};

}  // namespace

Parsed<ReportedHorn> read_report(std::istream& in, const std::string& file_name) {
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  Reader reader{lines, file_name};
  // A report begins with an empty line, then the banner.
  if (lines.empty() || !trimmed(lines[0]).empty()) return reader.error(0, "the report banner 'KALVEN'");
  if (lines.size() < 2 || trimmed(lines[1]) != kBannerName) return reader.error(1, "the report banner 'KALVEN'");
  size_t title = lines.size();
  for (size_t i = 0; i < lines.size(); ++i)
    if (trimmed(lines[i]) == kDesignTitle) title = i;
  if (title == lines.size()) return reader.error(lines.size(), "a design block '" + std::string(kDesignTitle) + "'");
  reader.next = title + 2;  // the title and the empty line after it

  ReportedHorn horn{};
  const size_t frequency_index = reader.next;
  const auto frequency = reader.take(kFrequencyLine);
  if (!std::holds_alternative<std::vector<float>>(frequency)) return std::get<std::string>(frequency);
  const std::string_view line = lines[frequency_index];
  const size_t units_at = line.find(kUnitsLabel);
  const std::string_view unit_label = units_at == std::string_view::npos ? "" : trimmed(line.substr(units_at + kUnitsLabel.size()));
  const std::optional<LengthUnit> unit = unit_label == "in." ? std::optional(kInches)
                                         : unit_label == "cm" ? std::optional(kCentimetres)
                                                              : std::nullopt;
  if (!unit) return reader.error(frequency_index, "the units 'in.' or 'cm' after 'Units:'");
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
  if (reader.next < lines.size()) {
    for (const auto& [pattern, fixer] : {std::pair{&kEFixedLine, LengthFixer::e_plane}, std::pair{&kHFixedLine, LengthFixer::h_plane}}) {
      if (const auto targets = match(lines[reader.next], *pattern)) {
        horn.fixer = fixer;
        horn.se = (*targets)[0];
        horn.sh = (*targets)[1];
      }
    }
  }
  return horn;
}

}  // namespace kalven::kit
