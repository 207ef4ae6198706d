/*
 * Binds the shared output options of a CLI11 command to strings the caller owns, checks the unit
 * and format names while parsing, and turns those names into a unit and a format afterwards. The
 * bound strings must outlive the parse.
 */
#include "kit/output_options.h"

#include <map>
#include <vector>

namespace kalven::kit {
namespace {

const std::map<std::string, Format> kFormats = {{"text", Format::text}, {"json", Format::json}, {"csv", Format::csv}};

std::vector<std::string> unit_names() {
  std::vector<std::string> names;
  for (const LengthUnit& unit : kLengthUnits) names.emplace_back(unit.name);
  return names;
}

}  // namespace

void add_units_option(CLI::App& command, std::string& units) {
  command.add_option("--units", units, "Length unit of lengths typed without one and of every length put out")
      ->check(CLI::IsMember(unit_names()))
      ->capture_default_str();
}

// Dereferences the lookup untested: a name missing from the unit table must not reach this point.
LengthUnit unit_named(const std::string& units) { return *length_unit_named(units); }

LengthUnit OutputOptions::unit() const { return unit_named(units); }

// `at` throws std::out_of_range for an unknown name, so the names in the --format check must stay
// the keys of kFormats.
Format OutputOptions::output_format() const { return kFormats.at(format); }

void add_output_options(CLI::App& command, OutputOptions& options) {
  add_units_option(command, options.units);
  command.add_option("--format", options.format, "Output form: text (aligned columns), json or csv")
      ->check(CLI::IsMember({"text", "json", "csv"}))
      ->capture_default_str();
  command.add_option("-o,--output", options.output_path,
                     "Write to FILE instead of standard output (whole or not at all)");
}

}  // namespace kalven::kit
