/*
 * Turns the text of the design flags into a sized horn, and describes its inputs as JSON. CLI11
 * stores the flags as plain strings, so design_from_options must run after the parse; it reads the
 * numbers, builds the goal and runs the sizing. Unreadable or non-positive values end in a usage
 * error, a goal without a solution in an impossible-design error. The DesignedHorn it returns
 * carries the inputs along with the result, and design_inputs writes from those parsed values, not
 * from the typed text.
 */
#include "kit/design_options.h"

#include <map>

#include "analysis/waveguide.h"
#include "core/decibels.h"

namespace kalven::kit {
namespace {

// The keys must match the names that the --fix check accepts, since the lookup with at() throws
// for any other.
const std::map<std::string, LengthFixer> kFixers = {{"e", LengthFixer::e_plane}, {"h", LengthFixer::h_plane}};

}  // namespace

// Standard designations are tried first, and only text that matches none is parsed as a size. Both
// paths give inches; an empty designation marks the typed size.
Guide resolve_guide(const std::string& text, const LengthUnit& default_unit) {
  if (const std::optional<WaveguideSize> standard = find_waveguide(text))
    return {{standard->width_in, standard->height_in}, std::string(standard->eia)};
  const Parsed<Size> size = parse_size_inches(text, default_unit);
  // The parser's own message is replaced by one that covers both readings, as the text may be a
  // mistyped designation.
  if (std::holds_alternative<std::string>(size))
    throw CommandError(kUsageError, "--guide: '" + text +
                                        "' is neither a standard waveguide (WR-90, WG16, R100) nor a size "
                                        "WIDTHxHEIGHT such as 0.9x0.4in");
  return {std::get<Size>(size), ""};
}

// The options are bound by reference, so `options` must outlive the parse. `required` governs the
// guide, frequency and gain only; the other three flags have defaults either way.
void add_design_options(CLI::App& command, DesignOptions& options, bool required) {
  command.add_option("--guide", options.guide,
                     "Feed waveguide: a standard designation (WR-90, WR90, WG16, R100) or WIDTHxHEIGHT with a "
                     "unit (0.9x0.4in, 22.86x10.16mm)")
      ->required(required);
  command.add_option("--freq", options.frequency,
                     required ? "Design frequency, with GHz or MHz (GHz without a unit)"
                              : "Frequency, with GHz or MHz (GHz without a unit): the design frequency of a design; "
                                "for a horn from a report or by its dimensions, the frequency to work at")
      ->required(required);
  command.add_option("--gain", options.gain_db, "Gain goal, dB")->required(required);
  command.add_option("--se", options.se, "E-plane phase-error target, wavelengths")->capture_default_str();
  command.add_option("--sh", options.sh, "H-plane phase-error target, wavelengths")->capture_default_str();
  command.add_option("--fix", options.fix,
                     "Length fixer: e (H-plane target sets the axial length, E-plane radius fitted) or h "
                     "(the other way round)")
      ->check(CLI::IsMember({"e", "h"}))
      ->capture_default_str();
}

DesignedHorn design_from_options(const DesignOptions& options, const LengthUnit& default_unit) {
  DesignedHorn designed{};
  designed.guide = resolve_guide(options.guide, default_unit);
  const float frequency = value_or_usage_error(parse_frequency_ghz(options.frequency), "--freq");
  // Read as the dialog reads them: each to the nearest float.
  const float gain_db = value_or_usage_error(parse_real(options.gain_db), "--gain");
  const float se = value_or_usage_error(parse_real(options.se), "--se");
  const float sh = value_or_usage_error(parse_real(options.sh), "--sh");
  // Written as a negated comparison so that a NaN is refused together with zero and negative
  // values; `gain_db <= 0` would let it through.
  if (!(gain_db > 0.0f)) throw CommandError(kUsageError, "--gain: the gain goal must be positive");
  if (!(se > 0.0f) || !(sh > 0.0f))
    throw CommandError(kUsageError, "--se, --sh: the phase-error targets must be positive");
  designed.gain_goal_db = gain_db;
  designed.fixer = kFixers.at(options.fix);
  // The sizing works with a power ratio, not decibels: a goal of 20 dB becomes 100. The typed
  // decibel value stays in gain_goal_db for the report.
  designed.goal = DesignGoal{db_to_power_ratio(gain_db), designed.guide.size.width, designed.guide.size.height,
                             frequency, se, sh};
  try {
    designed.design = design_horn(designed.goal, designed.fixer);
    // The conversion back to dB stays inside the try, so a MathDomainError from it ends with the
    // same status as one from the sizing.
    designed.gain_db = throwing_math_errors(
        "design_horn", [&] { return power_ratio_to_db_six_digits(designed.design.gain_ratio); });
  } catch (const MathDomainError& error) {
    throw CommandError(kImpossibleDesign, std::string("no horn reaches this goal (") + error.what() +
                                              "): the gain goal may be too low for the phase-error targets or the guide");
  }
  return designed;
}

// Lengths are converted from the stored inches, and the unit's name becomes part of the key, as in
// "width_mm", so a reader of the JSON must expect the keys to change with --units.
Json design_inputs(const DesignedHorn& designed, const LengthUnit& unit) {
  Json guide;
  // A typed size gives null, which keeps the key present in both cases.
  guide["designation"] = designed.guide.designation.empty() ? Json(nullptr)
                                                            : Json(designed.guide.designation);
  guide["width_" + std::string(unit.name)] = exact(from_inches(designed.guide.size.width, unit));
  guide["height_" + std::string(unit.name)] = exact(from_inches(designed.guide.size.height, unit));
  Json inputs;
  inputs["guide"] = guide;
  inputs["frequency_GHz"] = exact(designed.goal.frequency_ghz);
  inputs["gain_goal_dB"] = exact(designed.gain_goal_db);
  inputs["se"] = exact(designed.goal.se);
  inputs["sh"] = exact(designed.goal.sh);
  // The reverse of kFixers, with everything but e_plane written as "h"; a further fixer would need
  // a change here, in the map and in the --fix check.
  inputs["fix"] = designed.fixer == LengthFixer::e_plane ? "e" : "h";
  return inputs;
}

}  // namespace kalven::kit
