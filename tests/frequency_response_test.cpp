// The band sweep: its point-count rule, its rows, and the errors a library
// caller receives from it and from the sizing.
#include "analysis/frequency_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "synthesis/sizing.h"

namespace kalven {
namespace {

TEST(BandPointCount, EndsTheBandWithinFourTenthsOfAStepBeyondStop) {
  struct Case {
    float start, stop, step;
    int32_t points;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {8.0f, 12.0f, 0.5f, 9},   {8.0f, 12.4f, 0.5f, 10}, {8.0f, 12.2f, 0.5f, 9}, {12.0f, 8.0f, 0.5f, -6},
      {12.0f, 8.0f, -0.5f, 9},  {8.0f, 12.0f, 0.0f, 0},  {8.0f, 8.0f, 0.0f, 0},  {1.0f, 11.0f, 0.1f, 101},
      {10.0f, 14.0f, 1.0f, 5},  {1.0f, 200.0f, 1.0f, 200}, {1.0f, 1e30f, 1.0f, 0}, {1.0f, inf, 1.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.stop << " " << c.step);
    EXPECT_EQ(band_point_count(Band{c.start, c.stop, c.step}), c.points);
  }
}


// The worked design: 0.9 x 0.4 in waveguide, 12 GHz, 20 dB, SE 0.26, SH 0.4.
constexpr DesignGoal kWorkedGoal{100.0f, 0.9f, 0.4f, 12.0f, 0.26f, 0.4f};

TEST(SweepBand, GivesTheRowsOfResponseAtForEveryPointInOrder) {
  const Horn horn = design_horn(kWorkedGoal, LengthFixer::e_plane).horn;
  const Band band{10.0f, 14.0f, 0.5f};
  const std::vector<ResponseRow> rows = sweep_band(horn, band);
  ASSERT_EQ(rows.size(), 9u);
  for (size_t n = 0; n < rows.size(); ++n) {
    const float frequency = 10.0f + static_cast<float>(n) * 0.5f;
    EXPECT_EQ(rows[n].frequency_ghz, frequency);
    EXPECT_EQ(rows[n].gain_db, response_at(frequency, horn).gain_db);
  }
}

TEST(LibraryErrors, AMathErrorIsThrownNamingTheRoutineAndItsCause) {
  // A goal of 5 dB is too low for these phase errors: the H-plane slant
  // radius falls below half the aperture and its apex distance has no root.
  DesignGoal low_gain = kWorkedGoal;
  low_gain.gain_ratio = 3.1622777f;
  try {
    design_horn(low_gain, LengthFixer::e_plane);
    FAIL() << "no error was thrown";
  } catch (const MathDomainError& error) {
    EXPECT_STREQ(error.what(), "design_horn: square root of a negative number");
    EXPECT_EQ(error.error().function, MathFunction::sqrt);
  }
  // An aperture of zero width has no beam point angle and no gain.
  EXPECT_THROW(sweep_band(Horn{0.0f, 3.0f, 6.0f, 6.0f}, Band{12.0f, 12.0f, 1.0f}), MathDomainError);
}

TEST(LibraryErrors, TheCallersHandlerIsBackAfterwards) {
  static int reported = 0;
  const MathErrorHandler counting = [](const MathError&) { ++reported; };
  set_math_error_handler(counting);
  EXPECT_THROW(sweep_band(Horn{0.0f, 3.0f, 6.0f, 6.0f}, Band{12.0f, 12.0f, 1.0f}), MathDomainError);
  EXPECT_EQ(reported, 0);
  checked_sqrt(-1.0f);
  EXPECT_EQ(reported, 1);
  set_math_error_handler(nullptr);
}

}  // namespace
}  // namespace kalven
