// Where a subcommand's horn comes from: designed from a goal, read from a
// report that kalven wrote, or given by its dimensions.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

#include "kit/design_options.h"

namespace kalven::kit {

// The dimensions of a horn that was not designed here.
struct DimensionOptions {
  std::string aperture;
  std::string h_radius;
  std::string e_radius;
  std::string length;
};

struct HornSourceOptions {
  DesignOptions design;
  std::string report_path;
  DimensionOptions dimensions;
};

// The design options, --from-report FILE and the dimension options
// (--aperture with --length or --h-radius and --e-radius; --guide is shared).
void add_horn_source_options(CLI::App& command, HornSourceOptions& options);

struct SourcedHorn {
  HornDesign design;  // lengths in inches; gain_ratio only when designed
  Guide guide;
  std::optional<float> design_frequency_ghz;  // designed or reported
  std::optional<float> gain_goal_db;          // designed or reported
  Json inputs;                                // for the JSON document, lengths in the output unit
};

// The horn of the options; exactly one source must be given.
SourcedHorn resolve_horn(const HornSourceOptions& options, const LengthUnit& unit);

// The frequency of a subcommand that works at one: --freq when given, else
// the design frequency of a designed or reported horn.
float working_frequency(const std::string& frequency_option, const SourcedHorn& horn);

// The gain of a horn at a frequency, dB, as kalven's design summary gives it.
float gain_reached_db(float frequency_ghz, const Horn& horn);

}  // namespace kalven::kit
