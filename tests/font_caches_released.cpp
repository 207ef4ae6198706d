// Linked into the tests that draw text with cairo: the font caches are
// released after the last test, so that the leak checker sees only what the
// drawing code itself leaks.
#include <gtest/gtest.h>

#include "figures/font_caches.h"

namespace {

class FontCachesReleased : public ::testing::Environment {
 public:
  void TearDown() override { kalven::figures::release_font_caches(); }
};

const auto* const kFontCachesReleased = ::testing::AddGlobalTestEnvironment(new FontCachesReleased);

}  // namespace
