// The far-field chain without the solver: the quadrature over the sphere on
// patterns whose power is known, the transform on the exact near field of
// short dipoles, the fields the solver's dumps damage on the symmetry planes
// and on conducting walls, and the power flow through a plane. Every
// reference is computed here in double precision, independently of the code
// under test: dense sums over the sphere and the dipoles' closed-form fields.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "simulation/far_field.h"
#include "simulation/near_field.h"
#include "simulation/source_model.h"

namespace kalven::simulation {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kLightSpeed = 299792458.0;                  // m/s
constexpr double kEta = 4e-7 * kPi * kLightSpeed;            // ohm, the solver's free space
constexpr Symmetry kQuarter{Mirror::magnetic_wall, Mirror::electric_wall};

double to_db(double ratio) { return 10.0 * std::log10(ratio); }

// A rectangular array of equal in-phase Hertzian dipoles along y, symmetric
// about x = 0 and y = 0 (as DipoleArray lays it out): its radiation
// intensity over (I l)^2 is eta k^2 / (32 pi^2) |AF|^2 (1 - (sin theta sin
// phi)^2), the array factor a product of two geometric sums.
struct Array {
  int columns;  // pairs of columns at +-(i + 1/2) d
  int rows;     // rows at 0, +-j d
  double spacing_m;
};

double pattern(const Array& array, double k, double theta, double phi) {
  const double u = std::sin(theta) * std::cos(phi);
  const double v = std::sin(theta) * std::sin(phi);
  double along_x = 0.0;
  for (int i = 0; i < array.columns; ++i) along_x += 2.0 * std::cos(k * (i + 0.5) * array.spacing_m * u);
  double along_y = 1.0;
  for (int j = 1; j < array.rows; ++j) along_y += 2.0 * std::cos(k * j * array.spacing_m * v);
  const double element = 1.0 - v * v;
  return kEta * k * k / (32.0 * kPi * kPi) * along_x * along_x * along_y * along_y * element;
}

// The radiated power over (I l)^2 by a dense product rule: composite Simpson
// in theta and the trapezoidal rule over a quarter of phi (the pattern is even
// about phi = 0 and phi = 90 degrees).
double dense_power(const Array& array, double k) {
  constexpr int kThetaIntervals = 12000;  // even
  constexpr int kPhiIntervals = 600;
  const double h_theta = kPi / kThetaIntervals;
  const double h_phi = (kPi / 2.0) / kPhiIntervals;
  double total = 0.0;
  for (int t = 0; t <= kThetaIntervals; ++t) {
    const double theta = t * h_theta;
    const double simpson = (t == 0 || t == kThetaIntervals) ? 1.0 : (t % 2 == 1 ? 4.0 : 2.0);
    double ring = 0.0;
    for (int p = 0; p <= kPhiIntervals; ++p) {
      const double trapezoid = (p == 0 || p == kPhiIntervals) ? 0.5 : 1.0;
      ring += trapezoid * pattern(array, k, theta, p * h_phi);
    }
    total += simpson * ring * std::sin(theta);
  }
  return 4.0 * total * h_phi * h_theta / 3.0;
}

// Directivities from 1.8 dBi (one dipole pair) to 30 dBi (a 26 x 25 array
// half a wavelength apart): the sphere quadrature for sources within the
// array's radius gives the dense sums' power within 0.005 dB, and the
// closed form of mutual resistances the same.
TEST(SphereQuadrature, IntegratesTheRadiationOfDipoleArrays) {
  const double frequency_hz = 12e9;
  const double k = 2.0 * kPi * frequency_hz / kLightSpeed;
  const double half_wave = kPi / k;
  const struct {
    Array array;
    double least_dbi;
  } cases[] = {{{1, 1, half_wave}, 1.8}, {{2, 3, half_wave}, 10.0}, {{5, 5, 0.7 * half_wave}, 17.0},
               {{13, 13, half_wave}, 29.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.array.columns << " x " << c.array.rows);
    double radius = 0.0;
    for (int i = 0; i < c.array.columns; ++i) {
      for (int j = 0; j < c.array.rows; ++j) {
        radius = std::max(radius, std::hypot((i + 0.5) * c.array.spacing_m, j * c.array.spacing_m));
      }
    }
    double power = 0.0;
    for (const WeightedDirection& node : sphere_quadrature(k * radius, kQuarter)) {
      power += node.weight_sr * pattern(c.array, k, node.direction.theta_rad, node.direction.phi_rad);
    }
    const double reference = dense_power(c.array, k);
    const double boresight = pattern(c.array, k, 0.0, 0.0);
    const double directivity_dbi = to_db(4.0 * kPi * boresight / reference);
    EXPECT_GT(directivity_dbi, c.least_dbi);
    EXPECT_NEAR(to_db(4.0 * kPi * boresight / power), directivity_dbi, 0.005);
    const DipoleArray same{c.array.columns, c.array.rows, c.array.spacing_m * 1e3};
    EXPECT_NEAR(to_db(array_directivity(same, frequency_hz / 1e9)), directivity_dbi, 0.001);
  }
}

TEST(SphereQuadrature, GaussLegendreIsExactForPolynomialsUpToItsDegree) {
  for (const int n : {1, 2, 5, 40, 301}) {
    SCOPED_TRACE(n);
    const GaussLegendre rule = gauss_legendre(n);
    for (int degree = 0; degree <= 2 * n - 1; degree += std::max(1, n / 3)) {
      double sum = 0.0;
      for (int i = 0; i < n; ++i) sum += rule.weights[i] * std::pow(rule.nodes[i], degree);
      const double exact = degree % 2 == 1 ? 0.0 : 2.0 / (degree + 1);
      EXPECT_NEAR(sum, exact, 1e-13) << "degree " << degree;
    }
  }
}

// The exact E and H (phasors of e^(j w t)) of a Hertzian dipole of moment
// I l = 1 A m along y at `source`, at `at` (metres): the near, intermediate
// and far terms (C. A. Balanis, Antenna Theory, 3rd ed., section 4.2).
struct Fields {
  std::array<std::complex<double>, 3> e, h;
};

Fields dipole_fields(double k, const std::array<double, 3>& source, const std::array<double, 3>& at) {
  const std::array<double, 3> d{at[0] - source[0], at[1] - source[1], at[2] - source[2]};
  const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const std::array<double, 3> n{d[0] / r, d[1] / r, d[2] / r};
  const std::complex<double> j(0.0, 1.0);
  const std::complex<double> phase = std::exp(-j * k * r) / (4.0 * kPi);
  const std::complex<double> transverse = j * k / r + 1.0 / (r * r) - j / (k * r * r * r);
  const std::complex<double> radial = 2.0 * (1.0 / (r * r) - j / (k * r * r * r));
  const std::complex<double> magnetic = j * k / r + 1.0 / (r * r);
  Fields f;
  const double ny = n[1];
  for (int c = 0; c < 3; ++c) {
    const double along = (c == 1 ? 1.0 : 0.0);
    f.e[c] = kEta * phase * (-transverse * (along - ny * n[c]) + radial * ny * n[c]);
  }
  // y x n = (n_z, 0, -n_x)
  f.h = {phase * magnetic * n[2], 0.0, -phase * magnetic * n[0]};
  return f;
}

// A box's face sampled like the solver's dumps: nodes every `step` along its
// two axes, from the symmetry planes (x from half a step below 0, as the
// quarter model's grid starts; y from 0) to the box's extent.
std::vector<double> axis_nodes(double from, double to, double step) {
  std::vector<double> nodes;
  const int count = static_cast<int>(std::round((to - from) / step));
  for (int i = 0; i <= count; ++i) nodes.push_back(from + (to - from) * i / count);
  return nodes;
}

FieldPlane exact_face(const Array& array, double k, int normal_axis, double outward, const std::array<double, 3>& low,
                      const std::array<double, 3>& high, double step) {
  FieldPlane plane{normal_axis, outward, {}, {}, {}};
  for (int axis = 0; axis < 3; ++axis) {
    const bool flat = low[axis] == high[axis];
    plane.lines_m[axis] = flat ? std::vector<double>{low[axis]} : axis_nodes(low[axis], high[axis], step);
  }
  for (int c = 0; c < 3; ++c) {
    plane.e[c].assign(plane.node_count(), 0.0);
    plane.h[c].assign(plane.node_count(), 0.0);
  }
  for (size_t kz = 0; kz < plane.lines_m[2].size(); ++kz) {
    for (size_t jy = 0; jy < plane.lines_m[1].size(); ++jy) {
      for (size_t ix = 0; ix < plane.lines_m[0].size(); ++ix) {
        const std::array<double, 3> at{plane.lines_m[0][ix], plane.lines_m[1][jy], plane.lines_m[2][kz]};
        const size_t node = plane.index(ix, jy, kz);
        for (int i = 0; i < array.columns; ++i) {
          for (int j = 1 - array.rows; j < array.rows; ++j) {
            for (const double sx : {-1.0, 1.0}) {
              const Fields f = dipole_fields(k, {sx * (i + 0.5) * array.spacing_m, j * array.spacing_m, 0.0}, at);
              for (int c = 0; c < 3; ++c) {
                plane.e[c][node] += f.e[c];
                plane.h[c][node] += f.h[c];
              }
            }
          }
        }
      }
    }
  }
  return plane;
}

// The closed box of a quarter array: faces x max, y max, z max and z min,
// nodes every twentieth of a wavelength, as the normal mesh lays them.
std::vector<FieldPlane> exact_box(const Array& array, double k, double gap) {
  const double step = 2.0 * kPi / k / 20.0;
  const double x = (array.columns - 0.5) * array.spacing_m + gap;
  const double y = (array.rows - 1) * array.spacing_m + gap;
  const double low_x = -step / 2.0;
  return {exact_face(array, k, 0, 1.0, {x, 0.0, -gap}, {x, y, gap}, step),
          exact_face(array, k, 1, 1.0, {low_x, y, -gap}, {x, y, gap}, step),
          exact_face(array, k, 2, 1.0, {low_x, 0.0, gap}, {x, y, gap}, step),
          exact_face(array, k, 2, -1.0, {low_x, 0.0, -gap}, {x, y, -gap}, step)};
}

// What the solver's dumps do on the symmetry planes: the line beyond the
// magnetic wall (x < 0) holds zeros, and the tangential H on the electric
// wall's line (y = 0) is zero.
FieldPlane as_dumped(FieldPlane plane) {
  for (size_t kz = 0; kz < plane.lines_m[2].size(); ++kz) {
    for (size_t jy = 0; jy < plane.lines_m[1].size(); ++jy) {
      for (size_t ix = 0; ix < plane.lines_m[0].size(); ++ix) {
        const size_t node = plane.index(ix, jy, kz);
        const bool beyond = plane.lines_m[0][ix] < 0.0;
        const bool on_y0 = plane.normal_axis != 1 && plane.lines_m[1][jy] == 0.0;
        for (int c = 0; c < 3; ++c) {
          if (beyond) plane.e[c][node] = plane.h[c][node] = 0.0;
          if (on_y0 && c != 1) plane.h[c][node] = 0.0;
        }
      }
    }
  }
  return plane;
}

struct TransformFigures {
  double directivity_dbi;
  double radiated_w;
  double box_w;
  std::vector<double> cut_db;  // the E-plane cut at 0, 10, ... 80 degrees, relative to boresight
};

TransformFigures transformed(const std::vector<FieldPlane>& faces, double frequency_hz) {
  const FarFieldTransform transform(faces, kQuarter, frequency_hz);
  const std::vector<WeightedDirection> sphere =
      sphere_quadrature(transform.wavenumber_per_m() * transform.source_radius_m(), kQuarter);
  std::vector<Direction> directions{{0.0, 0.0}};
  for (int degrees = 10; degrees <= 80; degrees += 10) directions.push_back({degrees * kPi / 180.0, kPi / 2.0});
  for (const WeightedDirection& node : sphere) directions.push_back(node.direction);
  const std::vector<double> u = transform.intensities(directions, 2);
  TransformFigures figures{0.0, 0.0, 0.0, {}};
  for (size_t n = 0; n < sphere.size(); ++n) figures.radiated_w += sphere[n].weight_sr * u[9 + n];
  figures.directivity_dbi = to_db(4.0 * kPi * u[0] / figures.radiated_w);
  for (size_t c = 1; c <= 8; ++c) figures.cut_db.push_back(to_db(u[c] / u[0]));
  for (const FieldPlane& face : faces) figures.box_w += power_through(face, kQuarter);
  return figures;
}

// The exact near field of a 4 x 3 array on a box a fifth of a wavelength
// from it, sampled every twentieth of a wavelength, damaged as the solver's
// dumps are and restored, then transformed: the directivity within 0.005 dB
// of the closed form, the E-plane cut within 0.05 dB down to 20 dB, the
// radiated power and the power through the box within 1 % of the closed
// form's (the trapezoidal rule on the dipoles' near field, a fifth of a
// wavelength away, loses 0.3 to 0.6 %). Left as dumped, the strip on y = 0
// loses over 2 % of the power.
TEST(FarFieldTransform, GivesTheFarFieldOfDipolesFromTheirNearField) {
  const double frequency_hz = 12e9;
  const double k = 2.0 * kPi * frequency_hz / kLightSpeed;
  const double wavelength = 2.0 * kPi / k;
  const Array array{2, 2, wavelength / 2.0};
  const std::vector<FieldPlane> exact = exact_box(array, k, wavelength / 5.0);
  std::vector<FieldPlane> restored;
  std::vector<FieldPlane> damaged;
  for (const FieldPlane& face : exact) {
    damaged.push_back(as_dumped(face));
    restored.push_back(restored_at_mirrors(damaged.back(), kQuarter));
  }
  const double exact_power = dense_power(array, k);
  const double exact_dbi = to_db(4.0 * kPi * pattern(array, k, 0.0, 0.0) / exact_power);
  const TransformFigures f = transformed(restored, frequency_hz);
  EXPECT_NEAR(f.directivity_dbi, exact_dbi, 0.005);
  EXPECT_NEAR(f.radiated_w / exact_power, 1.0, 0.01);
  EXPECT_NEAR(f.box_w / exact_power, 1.0, 0.01);
  for (size_t c = 0; c < f.cut_db.size(); ++c) {
    const double theta = (c + 1) * 10.0 * kPi / 180.0;
    const double expected = to_db(pattern(array, k, theta, kPi / 2.0) / pattern(array, k, 0.0, 0.0));
    if (expected > -20.0) {
      EXPECT_NEAR(f.cut_db[c], expected, 0.05) << (c + 1) * 10 << " degrees";
    }
  }
  std::vector<FieldPlane> strip_lost;  // the y = 0 line left as dumped
  for (const FieldPlane& face : restored) strip_lost.push_back(as_dumped(face));
  EXPECT_LT(transformed(strip_lost, frequency_hz).radiated_w / exact_power, 0.98);
}

}  // namespace
}  // namespace kalven::simulation
