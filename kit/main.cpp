// kalven-kit: designs, sweeps and analyses pyramidal horns from the command
// line, on the computing core that kalven's dialog uses.
#include <CLI/CLI.hpp>

#include <iostream>

#include "figures/font_caches.h"
#include "kit/errors.h"
#include "kit/subcommands.h"

namespace {

constexpr const char* kExitStatuses =
    "Exit status: 0 success, 2 bad flags or values, 3 no horn or response (a math error), "
    "4 a file that cannot be read or written, 5 the horn cannot work (below the guide's TE-10 cutoff).";

int run(int argc, char** argv) {
  CLI::App app("kalven-kit: design, sweep, analyse, plot and build pyramidal horns fed by a rectangular waveguide (TE-10)",
               "kalven-kit");
  app.require_subcommand(1);
  app.footer(kExitStatuses);
  kalven::kit::add_design_command(app);
  kalven::kit::add_sweep_command(app);
  kalven::kit::add_analyse_command(app);
  kalven::kit::add_pattern_command(app);
  kalven::kit::add_plot_command(app);
  kalven::kit::add_build_command(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& error) {
    std::cerr << "kalven-kit: " << error.what() << "\n";
    return kalven::kit::kUsageError;
  } catch (const kalven::kit::CommandError& error) {
    std::cerr << "kalven-kit: " << error.what() << "\n";
    return error.status;
  }
  return kalven::kit::kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = run(argc, argv);
  kalven::figures::release_font_caches();  // the figures are drawn: a leak checker sees only real leaks
  return status;
}
