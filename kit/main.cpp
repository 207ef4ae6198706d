// kalven-kit: designs, sweeps and analyses pyramidal horns from the command
// line, on the computing core that kalven's dialog uses.
#include <CLI/CLI.hpp>

#include <iostream>
#include <new>

#include "figures/font_caches.h"
#include "kit/command_names.h"
#include "kit/errors.h"
#include "kit/output_file.h"
#include "kit/subcommands.h"

namespace {

using kalven::kit::ExitStatus;

constexpr const char* kExitStatuses =
    "Exit status: 0 success (also when some values of a band could not be computed: they are left empty and a "
    "warning says where), 1 an internal fault or memory exhausted, 2 bad flags or values or a horn that cannot be "
    "built, 3 no horn or no response at all (a math error), 4 a file that cannot be read or written, 5 the horn "
    "cannot work (below the guide's TE-10 cutoff), 6 the full-wave solver failed.";

int fail(ExitStatus status, const std::string& message) {
  std::cerr << "kalven-kit: " << message << "\n";
  return status;
}

int run(int argc, char** argv) {
  CLI::App app("kalven-kit: design, sweep, analyse, plot and build pyramidal horns fed by a rectangular waveguide (TE-10)",
               "kalven-kit");
  app.require_subcommand(1);
  app.footer(kExitStatuses);
  app.set_version_flag("--version", std::string("kalven-kit ") + KALVEN_VERSION);
  kalven::kit::add_design_command(app);
  kalven::kit::add_sweep_command(app);
  kalven::kit::add_analyse_command(app);
  kalven::kit::add_pattern_command(app);
  kalven::kit::add_plot_command(app);
  kalven::kit::add_build_command(app);
  kalven::kit::add_simulate_command(app);
  try {
    kalven::kit::check_command_names(app, std::vector<std::string>(argv + 1, argv + argc));
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    return fail(kalven::kit::kUsageError, error.what());
  } catch (const kalven::kit::CommandError& error) {
    return fail(error.status, error.what());
  } catch (const kalven::kit::FileError& error) {
    return fail(kalven::kit::kFileError, error.what());
  } catch (const std::bad_alloc&) {
    return fail(kalven::kit::kInternalError, "out of memory");
  } catch (const std::exception& error) {
    return fail(kalven::kit::kInternalError, std::string("internal error: ") + error.what());
  }
  return kalven::kit::kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = run(argc, argv);
  kalven::figures::release_font_caches();  // the figures are drawn: a leak checker sees only real leaks
  return status;
}
