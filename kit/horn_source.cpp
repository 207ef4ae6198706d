/*
 * Resolves the command line into one horn, whichever of three ways it was given: a report, its
 * dimensions or a design goal. resolve_horn picks the source, refuses flags that belong to another
 * one, and hands over to the matching builder. Lengths are held in inches throughout and converted
 * to the chosen unit only for the JSON inputs. Bad option values end the command as usage errors
 * and an unreadable report as a file error, while a gain that cannot be computed comes back as
 * text for the caller to handle.
 */
#include "kit/horn_source.h"

#include "analysis/flare.h"
#include "analysis/horn_gain.h"
#include "core/decibels.h"
#include "kit/report_reader.h"

namespace kalven::kit {
namespace {

// The unit is part of each key, so a unit named mm gives width_mm and height_mm. A reader of the
// JSON needs no separate unit field for these.
Json size_json(const Size& size, const LengthUnit& unit) {
  const std::string suffix = "_" + std::string(unit.name);
  return {{"width" + suffix, exact(from_inches(size.width, unit))},
          {"height" + suffix, exact(from_inches(size.height, unit))}};
}

// A guide known only by its size has a null designation, so the key is present either way.
Json guide_json(const Guide& guide, const LengthUnit& unit) {
  Json json = {{"designation", guide.designation.empty() ? Json(nullptr) : Json(guide.designation)}};
  json.update(size_json(guide.size, unit));
  return json;
}

SourcedHorn from_report(const std::string& path, const std::string& frequency, const LengthUnit& unit) {
  const Parsed<ReportedHorn> parsed = read_report_file(path);
  if (const std::string* error = std::get_if<std::string>(&parsed)) throw CommandError(kFileError, *error);
  const ReportedHorn& reported = std::get<ReportedHorn>(parsed);
  SourcedHorn horn{reported.design, Guide{reported.guide, ""}, reported.frequency_ghz, reported.gain_goal_db, {}};
  horn.inputs["report"] = path;
  horn.inputs["guide"] = guide_json(horn.guide, unit);
  horn.inputs["frequency_GHz"] = exact(reported.frequency_ghz);
  horn.inputs["gain_goal_dB"] = exact(reported.gain_goal_db);
  // --freq changes the frequency the horn is used at, not the one it was designed for. With a
  // report at 10 GHz and --freq 11, frequency_GHz stays 10 while working_frequency_GHz and
  // horn.frequency_ghz become 11.
  if (!frequency.empty()) {
    horn.frequency_ghz = value_or_usage_error(parse_frequency_ghz(frequency), "--freq");
    horn.inputs["working_frequency_GHz"] = exact(*horn.frequency_ghz);
  }
  return horn;
}

// The horn of the dimensions: the slant radii as given, or fitted to the axial length.
SourcedHorn from_dimensions(const DimensionOptions& dimensions, const std::string& frequency, const Guide& guide,
                            const LengthUnit& unit) {
  const Size aperture = value_or_usage_error(parse_size_inches(dimensions.aperture, unit), "--aperture");
  const Size& throat = guide.size;
  // Value-initialised because not every field is set below; the gain ratio, for one, belongs to
  // designed horns.
  HornDesign design{};
  design.horn.width = aperture.width;
  design.horn.height = aperture.height;
  if (!dimensions.length.empty()) {
    // Equal sizes are refused too, as there would be no flare to fit. Written as a negation, the
    // test also catches NaN, for which both comparisons are false.
    if (!(aperture.width > throat.width && aperture.height > throat.height))
      throw CommandError(kUsageError, "--length: the aperture must be larger than the guide both ways");
    design.axial_length = value_or_usage_error(parse_length_inches(dimensions.length, unit), "--length");
    // Each plane is fitted separately to the same axial length, so the two radii generally differ.
    design.horn.h_radius = fitted_slant_radius(design.axial_length, aperture.width, throat.width);
    design.horn.e_radius = fitted_slant_radius(design.axial_length, aperture.height, throat.height);
  } else {
    if (dimensions.h_radius.empty() || dimensions.e_radius.empty())
      throw CommandError(kUsageError, "give the flare by --length, or by both --h-radius and --e-radius");
    design.horn.h_radius = value_or_usage_error(parse_length_inches(dimensions.h_radius, unit), "--h-radius");
    design.horn.e_radius = value_or_usage_error(parse_length_inches(dimensions.e_radius, unit), "--e-radius");
    // The slant radius is the hypotenuse over half the aperture, so an aperture 10 wide needs a
    // radius of at least 5; exactly 5 passes. This must precede the length computation, which
    // relies on that triangle.
    if (design.horn.h_radius < aperture.width / 2.0f || design.horn.e_radius < aperture.height / 2.0f)
      throw CommandError(kUsageError, "a slant radius must be at least half the aperture it flares to");
    // The axial length comes from the H-plane alone; the E-plane radius has no part in it.
    design.axial_length = flare_axial_length(design.horn.h_radius, aperture.width, throat.width);
  }
  // Both branches have set the two radii by now, so the sidewalls are derived the same way however
  // the flare was given.
  design.h_sidewall = sidewall_length(design.horn.h_radius, aperture.width, throat.width);
  design.e_sidewall = sidewall_length(design.horn.e_radius, aperture.height, throat.height);
  // Such a horn has no gain goal, and it has a frequency only if --freq is given below.
  SourcedHorn horn{design, guide, std::nullopt, std::nullopt, {}};
  horn.inputs["aperture"] = size_json(aperture, unit);
  // The flare as it was given, so that the document names the whole horn.
  const std::string suffix = "_" + std::string(unit.name);
  if (!dimensions.length.empty()) {
    horn.inputs["length" + suffix] = exact(from_inches(design.axial_length, unit));
  } else {
    horn.inputs["h_radius" + suffix] = exact(from_inches(design.horn.h_radius, unit));
    horn.inputs["e_radius" + suffix] = exact(from_inches(design.horn.e_radius, unit));
  }
  horn.inputs["guide"] = guide_json(guide, unit);
  if (!frequency.empty()) {
    horn.frequency_ghz = value_or_usage_error(parse_frequency_ghz(frequency), "--freq");
    horn.inputs["frequency_GHz"] = exact(*horn.frequency_ghz);
  }
  return horn;
}

}  // namespace

void add_horn_source_options(CLI::App& command, HornSourceOptions& options) {
  // The design options must be registered first: the exclusions below look up --guide and --gain
  // by name, and CLI11 throws if a name is not there yet.
  add_design_options(command, options.design, false);
  CLI::Option* report = command.add_option(
      "--from-report", options.report_path,
      "Take the horn from the last design of a report FILE that kalven wrote. Its numbers carry three "
      "decimals, so results are those of the report's rounded horn, not kalven's to the bit");
  report->excludes("--guide")->excludes("--gain");
  CLI::Option* aperture =
      command.add_option("--aperture", options.dimensions.aperture,
                         "A horn by its dimensions: aperture WIDTHxHEIGHT (inside), with --guide and --length or "
                         "--h-radius and --e-radius");
  aperture->excludes("--gain")->excludes(report);
  CLI::Option* length = command.add_option("--length", options.dimensions.length,
                                            "Axial length, throat to aperture; both slant radii are fitted to it");
  // Exclusion works in both directions in CLI11, so --length with either radius is refused at
  // parsing, whichever comes first.
  command.add_option("--h-radius", options.dimensions.h_radius, "H-plane slant radius lH")->excludes(length);
  command.add_option("--e-radius", options.dimensions.e_radius, "E-plane slant radius lE")->excludes(length);
  // Kept so that refuse_given can later ask which flags were on the command line. The command must
  // therefore outlive its use in resolve_horn.
  options.command = &command;
}

namespace {

constexpr const char* kDesignOnly[] = {"--se", "--sh", "--fix"};
constexpr const char* kFlare[] = {"--length", "--h-radius", "--e-radius"};

// Refuses the first of `names` that was given, saying why it cannot apply.
template <size_t N>
void refuse_given(const HornSourceOptions& options, const char* const (&names)[N], const std::string& why) {
  // Options filled in without a parser have no flags to count, so the check is skipped for them.
  if (options.command == nullptr) return;
  for (const char* name : names)
    if (options.command->count(name) > 0) throw CommandError(kUsageError, std::string(name) + ": " + why);
}

}  // namespace

SourcedHorn resolve_horn(const HornSourceOptions& options, const LengthUnit& unit) {
  // The report is tested first because it brings its own guide, whereas the other two sources
  // share the --guide check below.
  if (!options.report_path.empty()) {
    refuse_given(options, kDesignOnly, "does not apply to a horn from a report, which is designed already");
    refuse_given(options, kFlare, "does not apply to a horn from a report, whose flare is the report's");
    return from_report(options.report_path, options.design.frequency, unit);
  }
  if (options.design.guide.empty())
    throw CommandError(kUsageError, "give the horn by --guide, --freq and --gain (a design), by --from-report, or "
                                    "by --aperture and --guide with --length or the slant radii");
  // Resolved before the sources part, so a bad guide is reported ahead of any flag that does not
  // apply.
  const Guide guide = resolve_guide(options.design.guide, unit);
  if (!options.dimensions.aperture.empty()) {
    refuse_given(options, kDesignOnly, "does not apply to a horn by its dimensions, which is not designed");
    return from_dimensions(options.dimensions, options.design.frequency, guide, unit);
  }
  // Without --aperture the horn can only be a design, so a flare flag is refused instead of being
  // silently ignored.
  refuse_given(options, kFlare,
               "does not apply to a design, whose flare is the design's (give it with --aperture for a horn by its "
               "dimensions)");
  if (options.design.frequency.empty() || options.design.gain_db.empty())
    throw CommandError(kUsageError, "a design needs --guide, --freq and --gain");
  const DesignedHorn designed = design_from_options(options.design, unit);
  return {designed.design, designed.guide, designed.goal.frequency_ghz, designed.gain_goal_db,
          design_inputs(designed, unit)};
}

// Only a horn by its dimensions can lack a frequency here, as a report or a design brings one.
float working_frequency(const SourcedHorn& horn) {
  if (horn.frequency_ghz) return *horn.frequency_ghz;
  throw CommandError(kUsageError, "give the frequency by --freq");
}

// A math domain error becomes the text alternative of the result, so callers must check which one
// they hold before reading the gain. Other exceptions pass through.
Parsed<float> gain_reached_db(float frequency_ghz, const Horn& horn) {
  try {
    return throwing_math_errors("horn_gain",
                                [&] { return power_ratio_to_db_six_digits(horn_gain(frequency_ghz, horn)); });
  } catch (const MathDomainError& error) {
    return error.what();
  }
}

}  // namespace kalven::kit
