// The subcommands of kalven-kit, one file each. Each adds itself to the
// application; it runs from the parse and ends in a CommandError on failure.
#pragma once

#include <CLI/CLI.hpp>

namespace kalven::kit {

void add_design_command(CLI::App& app);
void add_sweep_command(CLI::App& app);
void add_analyse_command(CLI::App& app);

}  // namespace kalven::kit
