#include "analysis/radiation_pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "analysis/frequency_response.h"
#include "analysis/horn_gain.h"
#include "math_error_recorder.h"
#include "analysis/design_tables.h"

namespace kalven {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kWavelengthInchGhz = 11.80285;  // lambda in inches times F in GHz

// ---- An independent reference: the aperture integral in double precision ----

// The far field of one principal plane's aperture field, integrated
// numerically: amplitude (1 across B in the E plane, cos(pi x / A) across A in
// the H plane) times exp(-j k x^2 / (2 R)), against exp(j k x sin theta),
// by composite Simpson's rule over 600 intervals. At most about 30 radians of
// phase cross the aperture in the cases below, 0.05 per interval: the rule's
// error is far below the tolerances.
class ReferenceCut {
 public:
  ReferenceCut(double frequency_ghz, const Horn& horn, PatternPlane plane, bool obliquity)
      : plane_(plane),
        lambda_(kWavelengthInchGhz / frequency_ghz),
        aperture_(plane == PatternPlane::e ? horn.height : horn.width),
        radius_(plane == PatternPlane::e ? horn.e_radius : horn.h_radius),
        obliquity_(obliquity),
        boresight_(power(0.0)) {}

  // Level relative to boresight, power ratio, at an angle in radians.
  double ratio(double theta) const { return power(theta) / boresight_; }

  // Angle, radians, of the first fall to `threshold` on the positive side: a
  // walk out in steps of 0.004 beam points, then bisection. None within 90 degrees.
  std::optional<double> first_crossing(double threshold) const {
    const double step = 0.004 * lambda_ / aperture_;
    for (double inside = 0.0; inside < kPi / 2.0; inside += step) {
      double outside = std::min(inside + step, kPi / 2.0);
      if (ratio(outside) > threshold) continue;
      double below = inside;
      for (int halving = 0; halving < 50; ++halving) {
        const double middle = (below + outside) / 2.0;
        if (ratio(middle) <= threshold) {
          outside = middle;
        } else {
          below = middle;
        }
      }
      return outside;
    }
    return std::nullopt;
  }

  std::optional<double> full_width_deg(double threshold) const {
    const std::optional<double> half = first_crossing(threshold);
    if (!half) return std::nullopt;
    return 2.0 * *half * 180.0 / kPi;
  }

 private:
  static constexpr int kIntervals = 600;

  double power(double theta) const {
    const double k = 2.0 * kPi / lambda_;
    const double h = aperture_ / kIntervals;
    std::complex<double> sum = 0.0;
    for (int i = 0; i <= kIntervals; ++i) {
      const double x = -aperture_ / 2.0 + i * h;
      const double amplitude = plane_ == PatternPlane::e ? 1.0 : std::cos(kPi * x / aperture_);
      const double phase = k * x * std::sin(theta) - k * x * x / (2.0 * radius_);
      const double weight = (i == 0 || i == kIntervals) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
      sum += weight * amplitude * std::polar(1.0, phase);
    }
    const double factor = obliquity_ ? (1.0 + std::cos(theta)) / 2.0 : 1.0;
    return std::norm(sum * h / 3.0) * factor * factor;
  }

  PatternPlane plane_;
  double lambda_;    // inches
  double aperture_;  // inches
  double radius_;    // inches
  bool obliquity_;
  double boresight_;
};

// A horn of given apertures in wavelengths and edge phase errors in
// wavelengths (s = B^2 / (8 lambda lE), t = A^2 / (8 lambda lH)).
struct Design {
  float frequency_ghz;
  float width_wavelengths;
  float height_wavelengths;
  float s;
  float t;

  Horn horn() const {
    const float lambda = static_cast<float>(kWavelengthInchGhz) / frequency_ghz;
    const float a = width_wavelengths * lambda;
    const float b = height_wavelengths * lambda;
    return {a, b, b * b / (8.0f * lambda * s), a * a / (8.0f * lambda * t)};
  }
};

std::ostream& operator<<(std::ostream& out, const Design& d) {
  return out << d.frequency_ghz << " GHz, A " << d.width_wavelengths << " wl, B " << d.height_wavelengths
             << " wl, s " << d.s << ", t " << d.t;
}

// Apertures from 1.5 to 8 wavelengths and edge phase errors from almost none
// to s = 0.4 and t = 1. The E-plane values keep clear of s = 0.20 to 0.25,
// where the first 10 dB crossing jumps outward and a hair's change of the
// pattern moves it by tens of degrees: in these designs every dip and rise
// of the pattern's shoulder stays at least 1.3 dB away from -10 dB.
std::vector<Design> design_grid() {
  const float frequencies[] = {2.6f, 10.0f, 35.0f};
  const float widths[] = {2.0f, 4.0f, 8.0f};
  const float heights[] = {1.5f, 3.0f, 6.0f};
  const float s_values[] = {0.001f, 0.08f, 0.16f, 0.3f, 0.4f};
  const float t_values[] = {0.001f, 0.25f, 0.5f, 0.75f, 1.0f};
  std::vector<Design> grid;
  for (int size = 0; size < 3; ++size) {
    for (int error = 0; error < 5; ++error) {
      grid.push_back({frequencies[(size + error) % 3], widths[size], heights[size], s_values[error], t_values[error]});
    }
  }
  return grid;
}

constexpr PatternPlane kPlanes[] = {PatternPlane::e, PatternPlane::h};

const char* name(PatternPlane plane) { return plane == PatternPlane::e ? "E plane" : "H plane"; }

void expect_same_width(std::optional<float> actual, std::optional<double> reference, const char* level) {
  SCOPED_TRACE(level);
  ASSERT_EQ(actual.has_value(), reference.has_value());
  if (actual) {
    EXPECT_NEAR(*actual, *reference, 0.005);  // degrees; the grid agrees to better than 0.001
  }
}

TEST(PatternBeamwidths, MatchADoublePrecisionIntegrationOfTheApertureField) {
  for (const Design& design : design_grid()) {
    for (const PatternPlane plane : kPlanes) {
      for (const bool obliquity : {false, true}) {
        SCOPED_TRACE(testing::Message() << design << ", " << name(plane) << (obliquity ? ", obliquity" : ""));
        const ReferenceCut reference(design.frequency_ghz, design.horn(), plane, obliquity);
        const PatternBeamwidths widths = pattern_beamwidths(design.frequency_ghz, design.horn(), plane, {obliquity});
        expect_same_width(widths.at_3db_deg, reference.full_width_deg(0.5), "3 dB");
        expect_same_width(widths.at_10db_deg, reference.full_width_deg(0.1), "10 dB");
      }
    }
  }
}

TEST(PatternCut, FieldsMatchADoublePrecisionIntegrationOfTheApertureField) {
  // Every degree from boresight to 90 degrees, main beam, side lobes and
  // nulls alike, compared as field strength relative to boresight. With
  // almost no phase error (s or t = 0.001, radii of thousands of wavelengths)
  // the Fresnel arguments grow to about a hundred and single precision keeps
  // fewer digits of their differences: a field error of 2e-4 still puts a
  // -30 dB side lobe within 0.06 dB.
  for (const Design& design : design_grid()) {
    for (const PatternPlane plane : kPlanes) {
      SCOPED_TRACE(testing::Message() << design << ", " << name(plane));
      const float phase_error = plane == PatternPlane::e ? design.s : design.t;
      const double tolerance = phase_error < 0.01f ? 2e-4 : 2e-6;
      const ReferenceCut reference(design.frequency_ghz, design.horn(), plane, false);
      for (const PatternPoint& point : pattern_cut(design.frequency_ghz, design.horn(), plane, {0.0f, 90.0f, 1.0f})) {
        SCOPED_TRACE(point.angle_deg);
        const double expected = std::sqrt(reference.ratio(point.angle_deg * kPi / 180.0));
        EXPECT_NEAR(std::pow(10.0, point.relative_db / 20.0), expected, tolerance);
      }
    }
  }
}

TEST(PatternBeamwidths, FindTheFirstCrossingWhereTheShoulderDipsBelowTheLevelOnlyBriefly) {
  // Just before the E-plane 10 dB jump the shoulder dips under -10 dB over a
  // narrow span: at s = 0.236 from v = 0.952 to 1.055, 0.08 dB deep. A search
  // that stepped over it would report the outer crossing near v = 1.45. At
  // s = 0.2395 the dip is gone and the outer crossing is the first.
  for (const float s : {0.236f, 0.2395f}) {
    for (const float height_wavelengths : {3.3f, 7.7f, 10.0f}) {
      const Design design{10.0f, 5.0f, height_wavelengths, s, 0.3f};
      SCOPED_TRACE(testing::Message() << design);
      const ReferenceCut reference(design.frequency_ghz, design.horn(), PatternPlane::e, false);
      const PatternBeamwidths widths = pattern_beamwidths(design.frequency_ghz, design.horn(), PatternPlane::e);
      expect_same_width(widths.at_10db_deg, reference.full_width_deg(0.1), "10 dB");
    }
  }
}

TEST(PatternBeamwidths, AreMissingWhereTheLevelIsNotReachedWithin90Degrees) {
  // B = 0.6 wavelength: v = 0.6 sin(theta) passes the 3 dB beam point 0.443
  // of a uniform aperture but never its 10 dB point 0.738; B = 0.25
  // wavelength passes neither.
  const float lambda = 11.80285f / 10.0f;
  for (const float height_wavelengths : {0.6f, 0.25f}) {
    SCOPED_TRACE(height_wavelengths);
    const float b = height_wavelengths * lambda;
    const Horn horn{5.0f, b, 400.0f * b, 10.0f};
    const PatternBeamwidths widths = pattern_beamwidths(10.0f, horn, PatternPlane::e);
    const ReferenceCut reference(10.0, horn, PatternPlane::e, false);
    expect_same_width(widths.at_3db_deg, reference.full_width_deg(0.5), "3 dB");
    expect_same_width(widths.at_10db_deg, reference.full_width_deg(0.1), "10 dB");
    EXPECT_EQ(widths.at_3db_deg.has_value(), height_wavelengths > 0.5f);
    EXPECT_FALSE(widths.at_10db_deg.has_value());
  }
}

TEST(PatternBeamwidths, ReproduceTheTabulatedBeamPointsAtTheTableEntries) {
  // At each entry's phase error (but the first, which needs an infinite
  // radius) the half-power and 10 dB points of the cut without obliquity are
  // the beam points v = (aperture / lambda) sin(width / 2) of the design
  // tables, including the E-plane 10 dB jump from 0.873 to 1.459 between
  // s = 0.22 and 0.24. The H-plane tables agree to their six digits. The
  // E-plane ones stray by up to 0.2 % where the pattern is nearly flat at the
  // level (the 10 dB points of s = 0.14 to 0.22, both points of s = 0.44 and
  // 0.46), there the cuts agree with the double-precision integration above
  // instead (0.874814 at s = 0.22 against the table's 0.87291).
  struct Plane {
    PatternPlane plane;
    TableGrid grid;
    std::span<const float> at_3db;
    std::span<const float> at_10db;
    double relative_tolerance;
  };
  const Plane planes[] = {{PatternPlane::e, kEPlaneGrid, E3DB, E10DB, 2.5e-3},
                          {PatternPlane::h, kHPlaneGrid, H3DB, H10DB, 2e-5}};
  const float frequency_ghz = 10.0f;
  const float lambda = 11.80285f / frequency_ghz;
  const float aperture_wavelengths = 10.0f;
  const float aperture = aperture_wavelengths * lambda;
  for (const Plane& p : planes) {
    for (int32_t n = 1; n < p.grid.entries; ++n) {
      const float phase_error = static_cast<float>(n) * p.grid.step;
      SCOPED_TRACE(testing::Message() << name(p.plane) << ", phase error " << phase_error);
      const float radius = aperture * aperture / (8.0f * lambda * phase_error);
      const Horn horn{aperture, aperture, radius, radius};
      const PatternBeamwidths widths = pattern_beamwidths(frequency_ghz, horn, p.plane);
      ASSERT_TRUE(widths.at_3db_deg && widths.at_10db_deg);
      const auto beam_point = [&](float width_deg) {
        return aperture_wavelengths * std::sin(width_deg / 2.0 * kPi / 180.0);
      };
      EXPECT_NEAR(beam_point(*widths.at_3db_deg), p.at_3db[n], p.relative_tolerance * p.at_3db[n]);
      EXPECT_NEAR(beam_point(*widths.at_10db_deg), p.at_10db[n], p.relative_tolerance * p.at_10db[n]);
    }
  }
}

// Example horn: s = 0.26, t = 0.40 at 10 GHz.
constexpr Horn kExampleHorn{5.5f, 4.4f, 7.885970f, 8.009188f};

TEST(PatternCut, BoresightIsTheGainOfTheResponseTable) {
  for (const float frequency_ghz : {8.0f, 10.0f, 12.0f}) {
    const float gain_db = response_at(frequency_ghz, kExampleHorn).gain_db;
    const double expected_db = 10.0 * std::log10(static_cast<double>(horn_gain(frequency_ghz, kExampleHorn)));
    for (const PatternPlane plane : kPlanes) {
      for (const bool obliquity : {false, true}) {
        SCOPED_TRACE(testing::Message() << frequency_ghz << " GHz, " << name(plane) << (obliquity ? ", obliquity" : ""));
        const auto cut = pattern_cut(frequency_ghz, kExampleHorn, plane, {-1.0f, 1.0f, 1.0f}, {obliquity});
        ASSERT_EQ(cut.size(), 3u);
        EXPECT_EQ(cut[1].angle_deg, 0.0f);
        EXPECT_EQ(cut[1].relative_db, 0.0f);
        EXPECT_EQ(cut[1].gain_dbi, gain_db);
        EXPECT_NEAR(cut[1].gain_dbi, expected_db, 1e-5);
        EXPECT_FLOAT_EQ(cut[0].gain_dbi - cut[0].relative_db, gain_db);
      }
    }
  }
}

TEST(PatternCut, IsEvenAboutBoresight) {
  for (const PatternPlane plane : kPlanes) {
    for (const bool obliquity : {false, true}) {
      SCOPED_TRACE(testing::Message() << name(plane) << (obliquity ? ", obliquity" : ""));
      const auto cut = pattern_cut(10.0f, kExampleHorn, plane, {}, {obliquity});
      ASSERT_EQ(cut.size(), 361u);
      for (size_t i = 0; i < cut.size(); ++i) {
        const PatternPoint& mirror = cut[cut.size() - 1 - i];
        ASSERT_EQ(cut[i].angle_deg, -mirror.angle_deg);
        ASSERT_EQ(cut[i].relative_db, mirror.relative_db) << cut[i].angle_deg;
      }
    }
  }
}

TEST(PatternCut, ObliquityLowersEachLevelByItsFactor) {
  // 20 log10((1 + cos theta) / 2): 0 at boresight, -6.02 dB at 90 degrees.
  for (const PatternPlane plane : kPlanes) {
    SCOPED_TRACE(name(plane));
    const auto plain = pattern_cut(10.0f, kExampleHorn, plane, {-90.0f, 90.0f, 1.0f}, {false});
    const auto oblique = pattern_cut(10.0f, kExampleHorn, plane, {-90.0f, 90.0f, 1.0f}, {true});
    ASSERT_EQ(plain.size(), oblique.size());
    for (size_t i = 0; i < plain.size(); ++i) {
      SCOPED_TRACE(plain[i].angle_deg);
      const double theta = plain[i].angle_deg * kPi / 180.0;
      const double factor_db = 20.0 * std::log10((1.0 + std::cos(theta)) / 2.0);
      EXPECT_NEAR(oblique[i].relative_db - plain[i].relative_db, factor_db, 1e-4);
      EXPECT_NEAR(oblique[i].gain_dbi - plain[i].gain_dbi, factor_db, 1e-4);
    }
  }
}

TEST(PatternCut, TakesEveryStepOfItsRangeUpToTheEnd) {
  struct Case {
    AngleRange range;
    size_t points;
    float last_deg;  // checked when there are points
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {{}, 361, 90.0f},                    // -90 to 90 by 0.5
      {{0.0f, 10.0f, 0.1f}, 101, 10.0f},   // the end is reached despite 0.1 having no exact float
      {{0.0f, 1.0f, 0.3f}, 4, 0.9f},       // an end between steps is not passed
      {{5.0f, 5.0f, 1.0f}, 1, 5.0f},       // one angle
      {{-180.0f, 180.0f, 1.0f}, 361, 180.0f},
      {{10.0f, 0.0f, 1.0f}, 0, 0.0f},      // backwards
      {{0.0f, 10.0f, 0.0f}, 0, 0.0f},      // no step
      {{0.0f, 10.0f, -1.0f}, 0, 0.0f},
      {{0.0f, 10.0f, nan}, 0, 0.0f},
      {{nan, 10.0f, 1.0f}, 0, 0.0f},
      {{-90.0f, 90.0f, 1e-4f}, 0, 0.0f},   // 1.8 million points: more than kMaximumCutPoints
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.range.from_deg << " to " << c.range.to_deg << " by " << c.range.step_deg);
    const auto cut = pattern_cut(10.0f, kExampleHorn, PatternPlane::h, c.range);
    ASSERT_EQ(cut.size(), c.points);
    if (cut.empty()) continue;
    EXPECT_EQ(cut.front().angle_deg, c.range.from_deg);
    EXPECT_NEAR(cut.back().angle_deg, c.last_deg, 1e-5f);
  }
}

using PatternMathErrors = test_support::MathErrorRecorder;

TEST_F(PatternMathErrors, TheBackwardNullOfTheObliquityFactorIsFlooredWithoutAnError) {
  // (1 + cos 180 degrees) / 2 is exactly 0: no logarithm, the floor instead.
  const auto cut = pattern_cut(10.0f, kExampleHorn, PatternPlane::e, {-180.0f, 180.0f, 1.0f}, {true});
  pattern_beamwidths(10.0f, kExampleHorn, PatternPlane::h, {true});
  EXPECT_TRUE(errors().empty());
  ASSERT_EQ(cut.size(), 361u);
  EXPECT_NEAR(cut.front().relative_db, kPatternFloorDb, 1e-3f);
  EXPECT_NEAR(cut.back().relative_db, kPatternFloorDb, 1e-3f);
  for (const PatternPoint& point : cut) EXPECT_GE(point.relative_db, kPatternFloorDb - 1e-3f) << point.angle_deg;
}

TEST_F(PatternMathErrors, NegativeFrequencyIsASquareRootDomainErrorAndGivesNoWidths) {
  const PatternBeamwidths widths = pattern_beamwidths(-10.0f, kExampleHorn, PatternPlane::e);
  EXPECT_TRUE(first_error_is(MathFunction::sqrt, MathErrorKind::domain));
  EXPECT_FALSE(widths.at_3db_deg.has_value());
  EXPECT_FALSE(widths.at_10db_deg.has_value());
}

}  // namespace
}  // namespace kalven
