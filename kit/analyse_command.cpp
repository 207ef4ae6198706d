// kalven-kit analyse: a horn given by its dimensions (a measured or bought
// horn) at one frequency or over a band.
#include <memory>

#include "analysis/flare.h"
#include "kit/command_line.h"
#include "kit/subcommands.h"

namespace kalven::kit {
namespace {

struct Dimensions {
  std::string aperture;
  std::string guide;
  std::string h_radius;
  std::string e_radius;
  std::string length;
};

// The horn of the dimensions: the slant radii as given, or fitted to the axial length.
HornDesign horn_of(const Dimensions& dimensions, const Guide& guide, const LengthUnit& unit) {
  const Size aperture = value_or_usage_error(parse_size_inches(dimensions.aperture, unit), "--aperture");
  const Size& throat = guide.size;
  HornDesign design{};
  design.horn.width = aperture.width;
  design.horn.height = aperture.height;
  if (!dimensions.length.empty()) {
    if (!(aperture.width > throat.width && aperture.height > throat.height))
      throw CommandError(kUsageError, "--length: the aperture must be larger than the guide both ways");
    design.axial_length = value_or_usage_error(parse_length_inches(dimensions.length, unit), "--length");
    design.horn.h_radius = fitted_slant_radius(design.axial_length, aperture.width, throat.width);
    design.horn.e_radius = fitted_slant_radius(design.axial_length, aperture.height, throat.height);
  } else {
    if (dimensions.h_radius.empty() || dimensions.e_radius.empty())
      throw CommandError(kUsageError, "give the flare by --length, or by both --h-radius and --e-radius");
    design.horn.h_radius = value_or_usage_error(parse_length_inches(dimensions.h_radius, unit), "--h-radius");
    design.horn.e_radius = value_or_usage_error(parse_length_inches(dimensions.e_radius, unit), "--e-radius");
    if (design.horn.h_radius < aperture.width / 2.0f || design.horn.e_radius < aperture.height / 2.0f)
      throw CommandError(kUsageError, "a slant radius must be at least half the aperture it flares to");
    design.axial_length = flare_axial_length(design.horn.h_radius, aperture.width, throat.width);
  }
  design.h_sidewall = sidewall_length(design.horn.h_radius, aperture.width, throat.width);
  design.e_sidewall = sidewall_length(design.horn.e_radius, aperture.height, throat.height);
  return design;
}

}  // namespace

void add_analyse_command(CLI::App& app) {
  struct Options {
    Dimensions dimensions;
    std::string frequency;
    std::string band;
    OutputOptions output;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "analyse", "Gain, beamwidths and phase centres of a horn given by its dimensions, at a frequency or over a band");
  command->alias("analyze");
  command->add_option("--aperture", options->dimensions.aperture, "Aperture WIDTHxHEIGHT (inside), such as 116.7x79.4mm")
      ->required();
  command->add_option("--guide", options->dimensions.guide,
                      "Feed waveguide: a standard designation (WR-90) or WIDTHxHEIGHT with a unit")
      ->required();
  CLI::Option* length = command->add_option("--length", options->dimensions.length,
                                            "Axial length, throat to aperture; both slant radii are fitted to it");
  command->add_option("--h-radius", options->dimensions.h_radius, "H-plane slant radius lH")->excludes(length);
  command->add_option("--e-radius", options->dimensions.e_radius, "E-plane slant radius lE")->excludes(length);
  CLI::Option* frequency = command->add_option("--freq", options->frequency, "Frequency, with GHz or MHz");
  command->add_option("--band", options->band, "Band START:STOP:STEP in GHz, such as 10:14:0.1")->excludes(frequency);
  add_output_options(*command, options->output);
  command->footer("Example: kalven-kit analyse --aperture 4.595x3.127in --guide WR-90 --length 5.069in --band 10:14:1");
  command->callback([options] {
    const LengthUnit unit = options->output.unit();
    const Guide guide = resolve_guide(options->dimensions.guide, unit);
    Band band{};
    if (!options->band.empty()) {
      band = value_or_usage_error(parse_band(options->band), "--band");
    } else if (!options->frequency.empty()) {
      const float f = value_or_usage_error(parse_frequency_ghz(options->frequency), "--freq");
      band = Band{f, f, 1.0f};
    } else {
      throw CommandError(kUsageError, "give a frequency by --freq or a band by --band");
    }
    HornDesign design = horn_of(options->dimensions, guide, unit);
    std::vector<float> frequencies;
    for (int32_t n = 0; n < band_point_count(band); ++n) frequencies.push_back(band_frequency(band, n));

    Json inputs;
    const std::string suffix = "_" + std::string(unit.name);
    inputs["aperture"] = {{"width" + suffix, exact(from_inches(design.horn.width, unit))},
                          {"height" + suffix, exact(from_inches(design.horn.height, unit))}};
    inputs["guide"] = {{"designation", guide.designation.empty() ? Json(nullptr)
                                                                  : Json(guide.designation)},
                       {"width" + suffix, exact(from_inches(guide.size.width, unit))},
                       {"height" + suffix, exact(from_inches(guide.size.height, unit))}};
    inputs["band_GHz"] = {{"start", exact(band.start_ghz)}, {"stop", exact(band.stop_ghz)}, {"step", exact(band.step_ghz)}};

    Document document{.command = "analyse",
                      .inputs = inputs,
                      .design = design,
                      .gain_db = 0.0f,
                      .rows = {},
                      .findings = assess({design.horn, guide.size, design.axial_length, frequencies, unit}),
                      .unit = unit};
    if (!has_error(document.findings)) {
      document.gain_db = gain_reached_db(band.start_ghz, design.horn);
      try {
        document.rows = sweep_band(design.horn, band);
      } catch (const MathDomainError& error) {
        throw CommandError(kImpossibleDesign, std::string("the response has no value: ") + error.what());
      }
    }
    put_out(document, options->output);
  });
}

}  // namespace kalven::kit
