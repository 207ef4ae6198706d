// The options that design a horn, and the waveguide that feeds it: a
// standard designation or a typed size.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "kit/document.h"
#include "kit/errors.h"
#include "kit/quantity.h"
#include "synthesis/sizing.h"

namespace kalven::kit {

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

}  // namespace kalven::kit
