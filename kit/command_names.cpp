/*
 * Walks the raw arguments from left to right, holding a pointer to the command in scope, which
 * starts at the app and moves down whenever a word names one of its subcommands. Each option is
 * looked up in the command in scope at that point, so the same flag can be known after one
 * subcommand and unknown after another. The first name that fails its lookup ends the walk with a
 * usage error, and the hint in its message is picked by edit distance from the names that command
 * offers.
 */
#include "kit/command_names.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "kit/errors.h"

namespace kalven::kit {
namespace {

// A name this many edits or fewer from a real one is offered as what was meant.
constexpr size_t kNearestEdits = 3;

bool is_option(const std::string& argument) {
  // A lone "-" is too short and counts as a word. The length test also guarantees that option_name
  // can read argument[1].
  if (argument.size() < 2 || argument[0] != '-') return false;
  const unsigned char next = static_cast<unsigned char>(argument[1]);
  return !(std::isdigit(next) || next == '.');  // a negative number is a value
}

// The option's name as CLI11 looks it up: "--name" from "--name=value", "-o" from "-ofile".
std::string option_name(const std::string& argument) {
  // Without an '=', find returns npos and substr keeps the whole argument.
  if (argument[1] == '-') return argument.substr(0, argument.find('='));
  return argument.substr(0, 2);
}

std::string nearest_hint(const std::string& typed, const std::vector<std::string>& names) {
  const std::string* nearest = nullptr;
  // Starting one past the limit with a strict comparison makes the limit inclusive: 3 edits still
  // give a hint, 4 do not. Among equally near names the first one wins.
  size_t distance = kNearestEdits + 1;
  for (const std::string& name : names)
    if (const size_t d = edit_distance(typed, name); d < distance) distance = d, nearest = &name;
  return nearest == nullptr ? "" : "; did you mean '" + *nearest + "'?";
}

std::string where(const CLI::App& command) {
  return command.get_parent() == nullptr ? "" : " of " + command.get_name();
}

}  // namespace

// Levenshtein distance in a single row: before pass i, row[j] is the distance from the first i-1
// characters of `from` to the first j of `to`. Swapped letters cost two edits, so "desing" is 2
// away from "design".
size_t edit_distance(std::string_view from, std::string_view to) {
  std::vector<size_t> row(to.size() + 1);
  std::iota(row.begin(), row.end(), size_t{0});
  for (size_t i = 1; i <= from.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= to.size(); ++j) {
      // Saved before it is overwritten, because the next column needs the previous pass's value as
      // its diagonal.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[to.size()];
}

void check_command_names(const CLI::App& app, const std::vector<std::string>& arguments) {
  const CLI::App* command = &app;
  for (const std::string& argument : arguments) {
    // What follows "--" is positional by convention, so names are no longer checked.
    if (argument == "--") return;
    if (is_option(argument)) {
      const std::string name = option_name(argument);
      if (command->get_option_no_throw(name) != nullptr) continue;
      std::vector<std::string> names;
      for (const CLI::Option* option : command->get_options())
        for (const std::string& long_name : option->get_lnames()) names.push_back("--" + long_name);
      throw CommandError(kUsageError, "unknown option '" + name + "'" + where(*command) + nearest_hint(name, names));
    }
    // A word is a subcommand where the command takes subcommands (and no
    // other words), else the value of an option.
    const std::vector<const CLI::App*> subcommands = command->get_subcommands([](const CLI::App*) { return true; });
    // In "design --gain 20" the walk is already inside `design`, which has no subcommands, so "20"
    // passes here unchecked.
    if (subcommands.empty()) continue;
    const auto chosen = std::find_if(subcommands.begin(), subcommands.end(),
                                     [&](const CLI::App* sub) { return sub->check_name(argument); });
    if (chosen != subcommands.end()) {
      command = *chosen;
      continue;
    }
    std::vector<std::string> names;
    for (const CLI::App* sub : subcommands) {
      names.push_back(sub->get_name());
      for (const std::string& alias : sub->get_aliases()) names.push_back(alias);
    }
    throw CommandError(kUsageError,
                       "unknown subcommand '" + argument + "'" + where(*command) + nearest_hint(argument, names));
  }
}

}  // namespace kalven::kit
