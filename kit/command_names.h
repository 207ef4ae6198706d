// The names a user types on kalven-kit's command line, checked before the
// parse: a mistyped subcommand or an unknown option is named first, with the
// nearest real name, instead of a complaint about what is then missing.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace kalven::kit {

// Throws a CommandError (kUsageError) at the first subcommand or option that
// `app` does not know: "unknown subcommand 'desing'; did you mean 'design'?".
void check_command_names(const CLI::App& app, const std::vector<std::string>& arguments);

// The number of single-character edits (insert, delete, replace) from one text to the other.
size_t edit_distance(std::string_view from, std::string_view to);

}  // namespace kalven::kit
