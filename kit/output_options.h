// The output options every subcommand shares: --units (one option, the same
// for documents, figures and build files), and for documents --format and -o.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "core/units.h"
#include "kit/document.h"

namespace kalven::kit {

// --units: the unit of lengths typed without one and of every length put out.
void add_units_option(CLI::App& command, std::string& units);

// The unit named by a --units value that the option's check let through.
LengthUnit unit_named(const std::string& units);

// --units, --format, -o.
struct OutputOptions {
  std::string units = "mm";
  std::string format = "text";
  std::string output_path;

  LengthUnit unit() const;
  Format output_format() const;
};
void add_output_options(CLI::App& command, OutputOptions& options);

}  // namespace kalven::kit
