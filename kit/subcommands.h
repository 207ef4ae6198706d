// The subcommands of kalven-kit, one file each. Each adds itself to the
// application; it runs from the parse and ends in a CommandError on failure.
#pragma once

#include <CLI/CLI.hpp>

#include "kit/horn_source.h"

namespace kalven::kit {

void add_design_command(CLI::App& app);
void add_sweep_command(CLI::App& app);
void add_analyse_command(CLI::App& app);

// The document of a horn's response over a band (sweep, analyse); with an
// error finding, it holds no rows.
Document response_document(const std::string& command, const SourcedHorn& horn, const Band& band,
                           const LengthUnit& unit);

}  // namespace kalven::kit
