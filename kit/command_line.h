// What the subcommands share: the options that give a horn (by design, from
// a report or by its dimensions), the output options, and the exit statuses.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/document.h"
#include "kit/quantity.h"
#include "synthesis/sizing.h"

namespace kalven::kit {

// Exit statuses of kalven-kit.
enum ExitStatus : int {
  kSuccess = 0,
  kUsageError = 2,         // bad flags or values
  kImpossibleDesign = 3,   // the computation has no answer (a math error)
  kFileError = 4,          // a file that cannot be read or written
  kPhysicsError = 5,       // the horn cannot work at all (below the guide's cutoff)
};

// An error that ends the command with a one-line message and a status.
struct CommandError : std::runtime_error {
  CommandError(ExitStatus status, const std::string& message) : std::runtime_error(message), status(status) {}
  ExitStatus status;
};

// The value of a parse, or a usage error naming the option.
template <typename T>
T value_or_usage_error(const Parsed<T>& parsed, std::string_view option) {
  if (const std::string* error = std::get_if<std::string>(&parsed))
    throw CommandError(kUsageError, std::string(option) + ": " + *error);
  return std::get<T>(parsed);
}

// --units, --format, -o.
struct OutputOptions {
  std::string units = "mm";
  std::string format = "text";
  std::string output_path;

  LengthUnit unit() const;
  Format output_format() const;
};
void add_output_options(CLI::App& command, OutputOptions& options);

// The waveguide: a standard designation or WIDTHxHEIGHT with a unit.
struct Guide {
  Size size;                // inches
  std::string designation;  // "WR-90", or empty for a typed size
};
Guide resolve_guide(const std::string& text, const LengthUnit& default_unit);

// The design options.
struct DesignOptions {
  std::string guide;
  std::string frequency;
  std::string gain_db;
  std::string se = "0.26";
  std::string sh = "0.4";
  std::string fix = "e";
};
void add_design_options(CLI::App& command, DesignOptions& options, bool required);

// A designed horn and what it was designed from.
struct DesignedHorn {
  Guide guide;
  DesignGoal goal;
  float gain_goal_db;
  LengthFixer fixer;
  HornDesign design;
  float gain_db;  // reached, as kalven's design summary gives it
};

// Sizes the horn of the design options: a goal the phase errors cannot reach
// is a CommandError (kImpossibleDesign).
DesignedHorn design_from_options(const DesignOptions& options, const LengthUnit& default_unit);

// The inputs part of the JSON document for a design, lengths in `unit`.
Json design_inputs(const DesignedHorn& designed, const LengthUnit& unit);

// Ends the command (kPhysicsError) at the first finding of severity error.
void refuse_errors(const std::vector<Finding>& findings);

// Puts a document out: rendered in the chosen format to the chosen place;
// with CSV, findings go to standard error. A finding of severity error ends
// the command instead (kPhysicsError), with nothing put out.
int put_out(const Document& document, const OutputOptions& options);

}  // namespace kalven::kit
