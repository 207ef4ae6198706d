// kalven: designs a pyramidal horn with nearly equal E- and H-plane
// beamwidths and analyses it over a band of frequencies.
#include <span>

#include "core/checked_math.h"
#include "dialog/driver.h"
#include "textio/run.h"

int main(int argc, char** argv) {
  kalven::textio::Run run(std::span<const char* const>(argv + 1, argv + argc));
  kalven::set_math_error_handler(kalven::textio::math_error);
  try {
    kalven::dialog::run(run.console(), run.report());
  } catch (const kalven::textio::RunEnded& ended) {
    return run.carry_out(ended.end());
  }
}
