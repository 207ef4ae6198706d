// The subcommands of kalven-kit, one file each. Each adds itself to the
// application; it runs from the parse and ends in a CommandError on failure.
#pragma once

#include <CLI/CLI.hpp>

#include "kit/horn_source.h"
#include "kit/model_options.h"

namespace kalven::kit {

void add_design_command(CLI::App& app);
void add_sweep_command(CLI::App& app);
void add_analyse_command(CLI::App& app);
void add_pattern_command(CLI::App& app);
void add_plot_command(CLI::App& app);
void add_build_command(CLI::App& app);
void add_simulate_command(CLI::App& app);

// The angles of a pattern's cuts as typed, and the obliquity flag.
struct PatternOptionsText {
  std::string from_deg = "-90";
  std::string to_deg = "90";
  std::string step_deg = "0.5";
  bool obliquity = false;
};
void add_pattern_options(CLI::App& command, PatternOptionsText& options);

// Both cuts and their beamwidths, with each chosen model's beside the
// classical ones. A math error of the classical cuts is a CommandError; a
// further model that meets one is left without values, with a warning added
// to `findings`.
PatternTable compute_pattern(float frequency_ghz, const Horn& horn, const PatternOptionsText& options,
                             const ModelChoice& models, std::vector<Finding>& findings);

}  // namespace kalven::kit
