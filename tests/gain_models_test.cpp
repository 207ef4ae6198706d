// The gain models against independent double-precision computations written
// here: brute-force Simpson integrations of the aperture fields, the classical
// gain formula, and Sommerfeld's exact solution for a half-plane.
#include "analysis/gain_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <algorithm>
#include <vector>

#include "analysis/diffraction_model.h"
#include "analysis/horn_gain.h"
#include "analysis/range_model.h"
#include "analysis/spherical_model.h"
#include "core/checked_math.h"

namespace kalven {
namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;
constexpr double kWavelengthInchGhz = 11.80285;  // lambda in inches times F in GHz
constexpr Complex kJ{0.0, 1.0};

// ---- Independent references ----

// Composite Simpson's rule over `intervals` (even) intervals of a..b.
Complex simpson(const std::function<Complex(double)>& f, double a, double b, int intervals) {
  const double h = (b - a) / intervals;
  Complex sum = f(a) + f(b);
  for (int i = 1; i < intervals; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * f(a + i * h);
  return sum * h / 3.0;
}

// An aperture field along one principal plane: amplitude and phase (radians) at a coordinate.
struct PlaneField {
  double half_width;
  std::function<double(double)> amplitude;
  std::function<double(double)> phase;
};

// Far field F(u) = integral of field(y) exp(j k y u) dy by Simpson over 4000 intervals.
Complex line_far_field(const PlaneField& field, double k, double sine) {
  return simpson([&](double y) { return field.amplitude(y) * std::polar(1.0, field.phase(y) + k * y * sine); },
                 -field.half_width, field.half_width, 4000);
}

double line_power(const PlaneField& field) {
  return simpson([&](double y) { return Complex(field.amplitude(y) * field.amplitude(y)); }, -field.half_width,
                 field.half_width, 4000)
      .real();
}

double directivity_dbi(double lambda, const PlaneField& e, const PlaneField& h) {
  const double k = 2.0 * kPi / lambda;
  const double e_factor = std::norm(line_far_field(e, k, 0.0)) / line_power(e);
  const double h_factor = std::norm(line_far_field(h, k, 0.0)) / line_power(h);
  return 10.0 * std::log10(4.0 * kPi / (lambda * lambda) * e_factor * h_factor);
}

// Full width, degrees, of the cut |F(sin theta)|^2 ((1 + cos theta) / 2)^2
// at a power ratio: a walk of 0.002 beam points, then 50 halvings.
std::optional<double> reference_width(const PlaneField& field, double lambda, double ratio) {
  const double k = 2.0 * kPi / lambda;
  const double boresight = std::norm(line_far_field(field, k, 0.0));
  const auto level = [&](double sine) {
    const double huygens = (1.0 + std::sqrt(1.0 - sine * sine)) / 2.0;
    return std::norm(line_far_field(field, k, sine)) / boresight * huygens * huygens;
  };
  const double step = 0.002 * lambda / (2.0 * field.half_width);
  for (double inside = 0.0; inside < 1.0; inside += step) {
    double outside = std::min(inside + step, 1.0);
    if (level(outside) > ratio) continue;
    double above = inside;
    for (int halving = 0; halving < 50; ++halving) {
      const double middle = (above + outside) / 2.0;
      (level(middle) > ratio ? above : outside) = middle;
    }
    return 2.0 * std::asin(outside) * 180.0 / kPi;
  }
  return std::nullopt;
}

PlaneField uniform_plane(double half_width, std::function<double(double)> phase) {
  return {half_width, [](double) { return 1.0; }, std::move(phase)};
}

PlaneField cosine_plane(double half_width, std::function<double(double)> phase) {
  return {half_width, [half_width](double x) { return std::cos(kPi * x / (2.0 * half_width)); }, std::move(phase)};
}

// The exact front from an apex a slant radius l from the aperture edge.
std::function<double(double)> spherical_phase(double k, double slant_radius, double half_width) {
  const double apex = std::sqrt(slant_radius * slant_radius - half_width * half_width);
  return [k, apex](double y) { return -k * (std::sqrt(apex * apex + y * y) - apex); };
}

std::function<double(double)> quadratic_phase(double k, double radius) {
  return [k, radius](double y) { return -k * y * y / (2.0 * radius); };
}

// Horns, inches, at a frequency: the README's 20 dB horn and two others of
// larger and smaller phase error.
struct HornCase {
  const char* name;
  float frequency_ghz;
  Horn horn;
};

constexpr HornCase kHorns[] = {
    {"README 20 dB, 12 GHz", 12.0f, {4.595f, 3.127f, 6.019f, 6.709f}},
    {"README 20 dB, 14 GHz", 14.0f, {4.595f, 3.127f, 6.019f, 6.709f}},
    {"short 15 dB horn", 10.0f, {3.2f, 2.3f, 2.9f, 3.3f}},
    {"long 24 dB horn", 10.0f, {7.8f, 5.9f, 15.2f, 16.1f}},
};

// ---- Spherical front ----

TEST(SphericalModel, MatchesBruteForceIntegrationOfTheExactFront) {
  for (const HornCase& c : kHorns) {
    SCOPED_TRACE(c.name);
    const double lambda = kWavelengthInchGhz / c.frequency_ghz;
    const double k = 2.0 * kPi / lambda;
    const double a = c.horn.width / 2.0;
    const double b = c.horn.height / 2.0;
    const PlaneField e = uniform_plane(b, spherical_phase(k, c.horn.e_radius, b));
    const PlaneField h = cosine_plane(a, spherical_phase(k, c.horn.h_radius, a));
    const ModelResponse model = spherical_response(c.frequency_ghz, c.horn);
    EXPECT_NEAR(model.directivity_dbi, directivity_dbi(lambda, e, h), 1e-6);
    EXPECT_NEAR(*model.e_3db_deg, *reference_width(e, lambda, 0.5), 1e-4);
    EXPECT_NEAR(*model.h_3db_deg, *reference_width(h, lambda, 0.5), 1e-4);
    EXPECT_NEAR(*model.e_10db_deg, *reference_width(e, lambda, 0.1), 1e-4);
    EXPECT_NEAR(*model.h_10db_deg, *reference_width(h, lambda, 0.1), 1e-4);
  }
}

TEST(SphericalModel, TendsToTheClassicalGainAsTheHornGrowsLong) {
  // Phase errors held at s = 0.25 and t = 0.375 wavelength while the radii
  // grow: the exact front's excess over the quadratic one falls like lambda / l.
  const float frequency_ghz = 10.0f;
  const double lambda = kWavelengthInchGhz / frequency_ghz;
  double previous_gap = 1.0;
  for (double radius_wavelengths : {10.0, 100.0, 1000.0}) {
    SCOPED_TRACE(radius_wavelengths);
    const double radius = radius_wavelengths * lambda;
    const Horn horn{static_cast<float>(std::sqrt(8.0 * lambda * radius * 0.375)),
                    static_cast<float>(std::sqrt(8.0 * lambda * radius * 0.25)), static_cast<float>(radius),
                    static_cast<float>(radius)};
    const double classical = 10.0 * std::log10(horn_gain(frequency_ghz, horn));
    const double gap = std::fabs(spherical_response(frequency_ghz, horn).directivity_dbi - classical);
    EXPECT_LT(gap, previous_gap / 5.0);
    previous_gap = gap;
  }
  EXPECT_LT(previous_gap, 2e-3);
}

// ---- Finite range ----

TEST(RangeModel, MatchesTheQuadraticFrontWithTheRangeCurvatureAdded) {
  const HornCase& c = kHorns[0];
  const double lambda = kWavelengthInchGhz / c.frequency_ghz;
  const double k = 2.0 * kPi / lambda;
  for (double range : {20.0, 60.0, 300.0}) {
    SCOPED_TRACE(range);
    const PlaneField e = uniform_plane(c.horn.height / 2.0, quadratic_phase(k, 1.0 / (1.0 / c.horn.e_radius + 1.0 / range)));
    const PlaneField h = cosine_plane(c.horn.width / 2.0, quadratic_phase(k, 1.0 / (1.0 / c.horn.h_radius + 1.0 / range)));
    const ModelResponse model = range_response(c.frequency_ghz, c.horn, range);
    EXPECT_NEAR(model.directivity_dbi, directivity_dbi(lambda, e, h), 1e-6);
    EXPECT_NEAR(*model.e_10db_deg, *reference_width(e, lambda, 0.1), 1e-4);
  }
}

TEST(RangeModel, TendsToTheClassicalGainAsTheRangeGrows) {
  for (const HornCase& c : kHorns) {
    SCOPED_TRACE(c.name);
    const double classical = 10.0 * std::log10(horn_gain(c.frequency_ghz, c.horn));
    const double far = far_field_distance(c.frequency_ghz, c.horn);
    double previous_loss = 1e9;
    for (double multiple : {0.5, 1.0, 2.0, 10.0, 1e3, 1e6}) {
      const double loss = classical - range_response(c.frequency_ghz, c.horn, multiple * far).directivity_dbi;
      EXPECT_GT(loss, -1e-5) << multiple;  // a near range never gains
      EXPECT_LT(loss, previous_loss) << multiple;
      previous_loss = loss;
    }
    EXPECT_LT(previous_loss, 1e-4);  // the single-precision classical formula's own rounding
    EXPECT_NEAR(range_response(c.frequency_ghz, c.horn, std::numeric_limits<double>::infinity()).directivity_dbi,
                classical, 1e-4);
  }
}

// ---- Edge diffraction ----

// Sommerfeld's exact field of a plane wave exp(j k rho cos(phi - phi'))
// about a perfectly conducting half-plane, hard case (Bowman, Senior and
// Uslenghi, Electromagnetic and Acoustic Scattering by Simple Shapes, 1969,
// chapter 8):
//   u = exp(j pi/4) / sqrt(pi) [exp(j k rho cos(phi - phi')) G(sqrt(2 k rho) cos((phi - phi')/2))
//                              + exp(j k rho cos(phi + phi')) G(sqrt(2 k rho) cos((phi + phi')/2))],
//   G(a) = integral from -infinity to a of exp(-j t^2) dt = sqrt(pi) exp(-j pi/4) / 2 + integral from 0 to a.
Complex tail_integral(double a) {
  const Complex from_zero = simpson([](double t) { return std::polar(1.0, -t * t); }, 0.0, a, 20000);
  return std::sqrt(kPi) * std::polar(1.0, -kPi / 4.0) / 2.0 + from_zero;
}

Complex half_plane_exact(double k, double rho, double phi, double incidence) {
  const auto term = [&](double angle) {
    return std::polar(1.0, k * rho * std::cos(angle)) * tail_integral(std::sqrt(2.0 * k * rho) * std::cos(angle / 2.0));
  };
  return std::polar(1.0, kPi / 4.0) / std::sqrt(kPi) * (term(phi - incidence) + term(phi + incidence));
}

TEST(DiffractionModel, EdgeCoefficientRebuildsTheExactHalfPlaneField) {
  // Geometrical optics plus the uniform coefficient against the exact field
  // at k rho = 60, across both shadow boundaries: the ray field's error there
  // is of order (k rho)^(-3/2), about 2e-3.
  const double k = 2.0 * kPi;
  const double rho = 60.0 / k;
  for (double incidence : {0.3, 1.0}) {
    for (double phi = 0.05; phi < 2.0 * kPi - 0.05; phi += 0.05) {
      SCOPED_TRACE(testing::Message() << "phi' " << incidence << " phi " << phi);
      Complex rays = hard_edge_coefficient(k, rho, phi, incidence) * std::polar(1.0, -k * rho) / std::sqrt(rho);
      if (phi < kPi + incidence) rays += std::polar(1.0, k * rho * std::cos(phi - incidence));  // incident
      if (phi < kPi - incidence) rays += std::polar(1.0, k * rho * std::cos(phi + incidence));  // reflected
      EXPECT_LT(std::abs(rays - half_plane_exact(k, rho, phi, incidence)), 3e-3);
    }
  }
}

TEST(DiffractionModel, EPlaneFieldIsContinuousAcrossTheShadowBoundaries) {
  // The optics field stops at the flare's edges, |theta| = psi, and each ray
  // family of a returning mode at |theta -+ alpha| = psi; the diffracted rays
  // must take over without a jump.
  for (const HornCase& c : kHorns) {
    SCOPED_TRACE(c.name);
    const EPlaneRays rays(c.frequency_ghz, c.horn);
    const double b = c.horn.height / 2.0;
    const double psi = std::atan2(b, std::sqrt(double{c.horn.e_radius} * c.horn.e_radius - b * b));
    std::vector<double> boundaries{-psi, psi};
    for (const ReturningMode& mode : rays.returning_modes()) {
      for (double boundary : {mode.ray_angle - psi, mode.ray_angle + psi, -mode.ray_angle - psi, psi - mode.ray_angle}) {
        if (std::fabs(boundary) < kPi / 2.0) boundaries.push_back(boundary);
      }
    }
    for (double boundary : boundaries) {
      SCOPED_TRACE(testing::Message() << "theta " << boundary);
      const Complex before = rays.pattern(boundary - 1e-7);
      const Complex after = rays.pattern(boundary + 1e-7);
      EXPECT_LT(std::abs(before - after), 1e-4 * std::abs(rays.pattern(0.0)));
    }
  }
}

TEST(DiffractionModel, CorrectsTheApertureModelByTenthsOfADb) {
  // The edge rays and the returning modes correct the aperture model by
  // tenths of a dB, not more; the H plane is the quadratic front's.
  for (const HornCase& c : kHorns) {
    SCOPED_TRACE(c.name);
    const ModelResponse rays = diffraction_response(c.frequency_ghz, c.horn);
    const ModelResponse front = range_response(c.frequency_ghz, c.horn, std::numeric_limits<double>::infinity());
    EXPECT_NEAR(rays.directivity_dbi, front.directivity_dbi, 0.3);
    EXPECT_EQ(rays.h_3db_deg, front.h_3db_deg);
    EXPECT_NEAR(*rays.e_3db_deg, *front.e_3db_deg, 1.0);
  }
}

// A mode of the E-plane sector leaving through the aperture: its field on
// the aperture plane, a distance r0 from the apex, is
//   edge_field cos(nu (phi + psi)) H2_nu(k r) / H2_nu(k lE),
// r and phi the polar coordinates of the point about the apex; its far field
// on the axis, by Kirchhoff's integral over the plane (Simpson over 4000
// intervals), is sqrt(k / (2 pi)) exp(j pi/4) times the integral of that
// field, referred to the aperture's centre.
Complex kirchhoff_boresight(const ReturningMode& mode, double k, double half_height, double slant_radius) {
  const double apex = std::sqrt(slant_radius * slant_radius - half_height * half_height);
  const double psi = std::atan2(half_height, apex);
  const auto outgoing_hankel = [&](double x) {
    return Complex(std::cyl_bessel_j(mode.order, x), -std::cyl_neumann(mode.order, x));
  };
  const Complex at_edge = outgoing_hankel(k * slant_radius);
  const Complex integral = simpson(
      [&](double y) {
        return mode.edge_field * std::cos(mode.order * (std::atan2(y, apex) + psi)) *
               outgoing_hankel(k * std::hypot(apex, y)) / at_edge;
      },
      -half_height, half_height, 4000);
  return std::sqrt(k / (2.0 * kPi)) * std::polar(1.0, kPi / 4.0) * integral;
}

TEST(DiffractionModel, AReturningModeRadiatesAsItsApertureFieldDoes) {
  // The rays of a returning mode (its ray families and their diffraction at
  // both edges) against Kirchhoff's integral of the mode's exact field over
  // the aperture. Where the families miss the axis the boresight field is
  // all edge diffraction, and the integral's edge coefficient (physical
  // optics) is not the exact one: the two may differ by a diffracted ray's
  // share of the mode's field at the edge, 2 per cent here. The lowest mode,
  // which carries most of the ripple, must agree within 1 per cent of its
  // own field. Modes near their cutoff at the aperture (rays more than 60
  // degrees off the walls) are left out: their rays graze the aperture and
  // the ray picture is not meant to hold there.
  int compared = 0;
  for (const HornCase& c : kHorns) {
    const EPlaneRays rays(c.frequency_ghz, c.horn);
    const double k = 2.0 * kPi / rays.wavelength();
    for (const ReturningMode& mode : rays.returning_modes()) {
      if (mode.ray_angle > kPi / 3.0) continue;
      SCOPED_TRACE(testing::Message() << c.name << ", mode of order " << mode.order);
      const Complex reference = kirchhoff_boresight(mode, k, c.horn.height / 2.0, c.horn.e_radius);
      const double difference = std::abs(rays.returning_pattern(mode, 0.0) - reference);
      EXPECT_LT(difference, 0.02 * std::abs(mode.edge_field));
      if (&mode == &rays.returning_modes().front()) {
        EXPECT_LT(difference, 0.01 * std::abs(reference));
      }
      ++compared;
    }
  }
  EXPECT_GE(compared, 8);
}

TEST(DiffractionModel, TheDirectivityIsSmoothAcrossTheBandAsModesComeIn) {
  // A returning mode comes in at the frequency where it first propagates at
  // the aperture; the directivity must not jump there. Its field rises from
  // zero there as the fourth root of (k lE - nu), about 0.01 dB within the
  // first MHz; the ripple's own steepest slope is a few thousandths of a dB
  // per MHz. Across 8 to 18 GHz by 1 MHz, where each horn gains several
  // modes, no step may exceed 0.02 dB (a mode whose rays are taken to leave
  // at its cutoff with a finite field steps by tenths of a dB).
  for (const HornCase& c : kHorns) {
    SCOPED_TRACE(c.name);
    double previous = diffraction_response(8.0f, c.horn).directivity_dbi;
    size_t previous_modes = EPlaneRays(8.0f, c.horn).returning_modes().size();
    bool gained_a_mode = false;
    for (int megahertz = 8001; megahertz <= 18000; ++megahertz) {
      const float frequency_ghz = static_cast<float>(megahertz / 1000.0);
      const double directivity = diffraction_response(frequency_ghz, c.horn).directivity_dbi;
      EXPECT_LT(std::fabs(directivity - previous), 0.02) << frequency_ghz << " GHz";
      const size_t modes = EPlaneRays(frequency_ghz, c.horn).returning_modes().size();
      gained_a_mode = gained_a_mode || modes > previous_modes;
      previous = directivity;
      previous_modes = modes;
    }
    EXPECT_TRUE(gained_a_mode);
  }
}

// ---- Horns a model cannot take ----

// A model whose geometry needs the apex of a plane behind the aperture refuses
// a horn without one by a math error of the apex distance, in its response
// and in both cuts, instead of NaN values: the kit leaves it empty with a
// warning. The models that need no apex still give finite values.
TEST(GainModels, AHornWithNoApexBehindTheApertureIsAMathError) {
  constexpr Horn kReadme{4.595f, 3.127f, 6.019f, 6.709f};
  struct Refused {
    const char* name;
    Horn horn;
    std::vector<GainModel> refusing;
    MathErrorKind kind;
  };
  const Refused cases[] = {
      {"E-plane radius under half the height", {4.595f, 3.127f, 1.5f, 6.709f},
       {GainModel::spherical, GainModel::diffraction}, MathErrorKind::domain},
      // The diffraction model's H plane is the quadratic front's, which needs no apex.
      {"H-plane radius under half the width", {4.595f, 3.127f, 6.019f, 2.2f},
       {GainModel::spherical}, MathErrorKind::domain},
      {"both radii far too short", {4.595f, 3.127f, 0.1f, 0.1f},
       {GainModel::spherical, GainModel::diffraction}, MathErrorKind::domain},
      // The E-plane apex on the aperture plane: the spherical front is k |y|,
      // but the diffraction model's sectoral wave carries no power.
      {"E-plane radius exactly half the height", {4.595f, 3.127f, 3.127f / 2.0f, 6.709f},
       {GainModel::diffraction}, MathErrorKind::singularity},
  };
  const ModelSettings at_range{100.0};
  for (const Refused& c : cases) {
    for (const float frequency_ghz : {8.2f, 12.0f, 40.0f}) {
      for (const GainModel model : {GainModel::spherical, GainModel::range, GainModel::diffraction}) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << gain_model_name(model) << " at " << frequency_ghz);
        const auto response = [&] {
          return throwing_math_errors("model_response", [&] { return model_response(model, frequency_ghz, c.horn, at_range); });
        };
        const auto cut = [&](PatternPlane plane) {
          return throwing_math_errors("model_cut", [&] {
            return model_cut(model, frequency_ghz, c.horn, plane, {-90.0f, 90.0f, 1.0f}, at_range);
          });
        };
        if (std::ranges::find(c.refusing, model) == c.refusing.end()) {
          const ModelResponse finite = response();
          EXPECT_TRUE(std::isfinite(finite.directivity_dbi));
          for (const PatternPlane plane : {PatternPlane::e, PatternPlane::h})
            for (const PatternPoint& point : cut(plane)) EXPECT_TRUE(std::isfinite(point.gain_dbi)) << point.angle_deg;
          continue;
        }
        try {
          response();
          ADD_FAILURE() << "no math error";
        } catch (const MathDomainError& error) {
          EXPECT_EQ(error.error().function, MathFunction::sqrt);
          EXPECT_EQ(error.error().kind, c.kind);
          EXPECT_STREQ(error.what(), c.kind == MathErrorKind::domain ? "model_response: square root of a negative number"
                                                                     : "model_response: square root of zero");
        }
        EXPECT_THROW(cut(PatternPlane::e), MathDomainError);
        EXPECT_THROW(cut(PatternPlane::h), MathDomainError);
      }
    }
  }
  // The apex just behind the aperture is still a horn for every model.
  const Horn barely{kReadme.width, kReadme.height, std::nextafter(kReadme.height / 2.0f, 2.0f), kReadme.h_radius};
  for (const GainModel model : {GainModel::spherical, GainModel::range, GainModel::diffraction})
    EXPECT_TRUE(std::isfinite(
        throwing_math_errors("model_response", [&] { return model_response(model, 12.0f, barely, at_range); })
            .directivity_dbi))
        << gain_model_name(model);
}

// ---- Names and the classical model ----

TEST(GainModels, NamesRoundTripAndTheClassicalModelIsKalvens) {
  for (GainModel model : kGainModels) EXPECT_EQ(gain_model_named(gain_model_name(model)), model);
  EXPECT_EQ(gain_model_named("quadratic"), std::nullopt);
  const HornCase& c = kHorns[0];
  const ModelResponse classical = model_response(GainModel::classical, c.frequency_ghz, c.horn);
  EXPECT_EQ(classical.directivity_dbi, static_cast<double>(4.3429446f * std::log(horn_gain(c.frequency_ghz, c.horn))));
}

}  // namespace
}  // namespace kalven
