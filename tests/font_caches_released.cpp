// Linked into the tests that draw text with cairo. Cairo and fontconfig keep
// fonts cached until the process ends; releasing them after the last test
// lets the leak checker see only what the drawing code itself leaks.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {

class FontCachesReleased : public ::testing::Environment {
 public:
  void TearDown() override {
    cairo_debug_reset_static_data();
    FcFini();
  }
};

const auto* const kFontCachesReleased = ::testing::AddGlobalTestEnvironment(new FontCachesReleased);

}  // namespace
