// kalven: designs a pyramidal horn with nearly equal E- and H-plane
// beamwidths and analyses it over a band of frequencies.
#include <span>

#include "analysis/checked_math.h"
#include "dialog/driver.h"
#include "textio/run_end.h"

int main(int argc, char** argv) {
  kalven::textio::begin_run(std::span<const char* const>(argv + 1, argv + argc));
  kalven::set_math_error_handler(kalven::textio::math_error);
  kalven::dialog::run();
}
