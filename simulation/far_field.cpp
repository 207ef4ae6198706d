#include "simulation/far_field.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>
#include <thread>

namespace kalven::simulation {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kAxes = 3;

// The solver's free space: c exact by the SI definition of the metre and
// mu0 = 4 pi 1e-7 H/m, as openEMS takes them; eta = mu0 c.
constexpr double kLightSpeedMPerS = 299792458.0;
constexpr double kFreeSpaceImpedanceOhm = 4e-7 * kPi * kLightSpeedMPerS;

// Digits the sphere quadrature's band limit is set for (the excess-bandwidth
// rule's d): the intensity's harmonics beyond it are below a millionth.
constexpr double kQuadratureDigits = 6.0;

// The four surface currents a face carries, along its two in-plane axes p < q.
enum Current { j_p, j_q, m_p, m_q };
constexpr int kCurrents = 4;

bool is_electric(int current) { return current == j_p || current == j_q; }

// Sign of a current's image in a wall on the plane normal to `mirror_axis`:
// an electric current's tangential part is reversed by an electric wall and
// kept by a magnetic one, its normal part the other way round; a magnetic
// current is the dual (Balanis, section 7.4).
double image_sign(Mirror wall, int mirror_axis, int current_axis, bool electric_current) {
  const double normal = current_axis == mirror_axis ? 1.0 : -1.0;
  const double kind = electric_current ? 1.0 : -1.0;
  const double type = wall == Mirror::electric_wall ? 1.0 : -1.0;
  return normal * kind * type;
}

Mirror mirror_on(const Symmetry& symmetry, int axis) {
  return axis == 0 ? symmetry.x0 : axis == 1 ? symmetry.y0 : Mirror::none;
}

// The phase factors of one axis of a face for a direction: e^(j k u a) at
// each node, and with a mirror on the axis the sum with the image's,
// e^(j k u a) + s e^(-j k u a): 2 cos (s = 1) or 2 j sin (s = -1).
struct AxisFactors {
  std::vector<double> plain_re, plain_im;  // no mirror
  std::vector<double> even_re;             // 2 cos
  std::vector<double> odd_im;              // 2 sin, the factor being j times it
};

void fill_factors(AxisFactors& factors, const std::vector<double>& coordinates, double k_u, bool mirrored) {
  const size_t n = coordinates.size();
  factors.plain_re.resize(n);
  factors.plain_im.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const double phase = k_u * coordinates[i];
    factors.plain_re[i] = std::cos(phase);
    factors.plain_im[i] = std::sin(phase);
  }
  if (!mirrored) return;
  factors.even_re.resize(n);
  factors.odd_im.resize(n);
  for (size_t i = 0; i < n; ++i) {
    factors.even_re[i] = 2.0 * factors.plain_re[i];
    factors.odd_im[i] = 2.0 * factors.plain_im[i];
  }
}

// A view of one of an axis's factor sets as real and imaginary parts (an
// empty pointer for a zero part).
struct FactorView {
  const double* re;
  const double* im;
};

FactorView view(const AxisFactors& factors, bool mirrored, double sign) {
  if (!mirrored) return {factors.plain_re.data(), factors.plain_im.data()};
  if (sign > 0.0) return {factors.even_re.data(), nullptr};
  return {nullptr, factors.odd_im.data()};
}

std::complex<double> factor_at(const FactorView& v, size_t i) {
  return {v.re != nullptr ? v.re[i] : 0.0, v.im != nullptr ? v.im[i] : 0.0};
}

}  // namespace

struct FarFieldTransform::Currents {
  int normal;
  int p, q;                       // in-plane axes, p < q; p varies fastest in the arrays
  std::vector<double> position;   // the face's coordinate along its normal, about the centre (one value)
  std::vector<double> p_lines, q_lines;
  std::array<int, kCurrents> axis;  // the axis each current points along
  std::array<std::vector<double>, kCurrents> re, im;  // area-weighted, A m or V m
};

struct FarFieldTransform::RadiationVectors {
  std::array<std::complex<double>, 3> n{};  // of the electric currents, A m
  std::array<std::complex<double>, 3> l{};  // of the magnetic currents, V m
};

FarFieldTransform::FarFieldTransform(const std::vector<FieldPlane>& planes, const Symmetry& symmetry,
                                     double frequency_hz)
    : symmetry_(symmetry), wavenumber_(2.0 * kPi * frequency_hz / kLightSpeedMPerS), source_radius_m_(0.0) {
  if (planes.empty()) throw std::invalid_argument("the far-field transform needs at least one face");
  double low_z = planes.front().lines_m[2].front();
  double high_z = low_z;
  for (const FieldPlane& plane : planes) {
    low_z = std::min(low_z, plane.lines_m[2].front());
    high_z = std::max(high_z, plane.lines_m[2].back());
  }
  const double centre_z = (low_z + high_z) / 2.0;

  for (const FieldPlane& plane : planes) {
    Currents face;
    face.normal = plane.normal_axis;
    const int a1 = (face.normal + 1) % kAxes;  // (normal, a1, a2) right-handed
    const int a2 = (face.normal + 2) % kAxes;
    face.p = std::min(a1, a2);
    face.q = std::max(a1, a2);
    const auto about_centre = [&](int axis) {
      std::vector<double> lines = plane.lines_m[axis];
      if (axis == 2)
        for (double& z : lines) z -= centre_z;
      return lines;
    };
    face.position = about_centre(face.normal);
    face.p_lines = about_centre(face.p);
    face.q_lines = about_centre(face.q);
    std::array<std::vector<double>, 3> lengths;
    for (int axis = 0; axis < kAxes; ++axis) {
      lengths[axis] = node_lengths(plane.lines_m[axis], starts_at_mirror(plane, axis, symmetry));
    }
    // n x H = H_a1 e_a2 - H_a2 e_a1 and -n x E = E_a2 e_a1 - E_a1 e_a2, n = outward e_normal.
    struct Source {
      int along;
      bool electric;
      int component;
      double sign;
    };
    const std::array<Source, kCurrents> sources = {
        Source{a1, true, a2, -1.0}, Source{a2, true, a1, 1.0}, Source{a1, false, a2, 1.0}, Source{a2, false, a1, -1.0}};
    const size_t np = face.p_lines.size();
    const size_t nq = face.q_lines.size();
    for (int c = 0; c < kCurrents; ++c) {
      // Order the currents j_p, j_q, m_p, m_q.
      const bool electric = is_electric(c);
      const int along = (c == j_p || c == m_p) ? face.p : face.q;
      const Source* source = nullptr;
      for (const Source& s : sources)
        if (s.electric == electric && s.along == along) source = &s;
      face.axis[c] = along;
      face.re[c].resize(np * nq);
      face.im[c].resize(np * nq);
      const std::vector<std::complex<double>>& field = electric ? plane.h[source->component] : plane.e[source->component];
      for (size_t k = 0; k < plane.lines_m[2].size(); ++k) {
        for (size_t j = 0; j < plane.lines_m[1].size(); ++j) {
          for (size_t i = 0; i < plane.lines_m[0].size(); ++i) {
            const std::array<size_t, 3> at = {i, j, k};
            const size_t node = plane.index(i, j, k);
            const double area = lengths[0][i] * lengths[1][j] * lengths[2][k];
            const std::complex<double> value = source->sign * plane.outward * area * field[node];
            const size_t slot = at[face.q] * np + at[face.p];
            face.re[c][slot] = value.real();
            face.im[c][slot] = value.imag();
          }
        }
      }
    }
    for (const double x : plane.lines_m[0]) {
      for (const double y : plane.lines_m[1]) {
        for (const double z : plane.lines_m[2]) {
          source_radius_m_ = std::max(source_radius_m_, std::hypot(x, y, z - centre_z));
        }
      }
    }
    faces_.push_back(std::move(face));
  }
}

FarFieldTransform::~FarFieldTransform() = default;

FarFieldTransform::RadiationVectors FarFieldTransform::radiation_vectors(const Direction& direction) const {
  const double u[3] = {std::sin(direction.theta_rad) * std::cos(direction.phi_rad),
                       std::sin(direction.theta_rad) * std::sin(direction.phi_rad), std::cos(direction.theta_rad)};
  RadiationVectors vectors;
  AxisFactors p_factors, q_factors, normal_factors;
  std::vector<double> row_re, row_im;
  for (const Currents& face : faces_) {
    const bool p_mirrored = mirror_on(symmetry_, face.p) != Mirror::none;
    const bool q_mirrored = mirror_on(symmetry_, face.q) != Mirror::none;
    const bool normal_mirrored = mirror_on(symmetry_, face.normal) != Mirror::none;
    fill_factors(p_factors, face.p_lines, wavenumber_ * u[face.p], p_mirrored);
    fill_factors(q_factors, face.q_lines, wavenumber_ * u[face.q], q_mirrored);
    fill_factors(normal_factors, face.position, wavenumber_ * u[face.normal], normal_mirrored);
    const size_t np = face.p_lines.size();
    const size_t nq = face.q_lines.size();
    row_re.resize(nq);
    row_im.resize(nq);
    for (int c = 0; c < kCurrents; ++c) {
      const bool electric = is_electric(c);
      const auto sign_along = [&](int axis) {
        return image_sign(mirror_on(symmetry_, axis), axis, face.axis[c], electric);
      };
      const FactorView fp = view(p_factors, p_mirrored, p_mirrored ? sign_along(face.p) : 1.0);
      const FactorView fq = view(q_factors, q_mirrored, q_mirrored ? sign_along(face.q) : 1.0);
      const FactorView fn = view(normal_factors, normal_mirrored, normal_mirrored ? sign_along(face.normal) : 1.0);
      const double* current_re = face.re[c].data();
      const double* current_im = face.im[c].data();
      // Inner sums along p, one per line of q.
      for (size_t j = 0; j < nq; ++j) {
        const double* cr = current_re + j * np;
        const double* ci = current_im + j * np;
        double sum_re = 0.0, sum_im = 0.0;
        if (fp.re != nullptr && fp.im != nullptr) {
          for (size_t i = 0; i < np; ++i) {
            sum_re += fp.re[i] * cr[i] - fp.im[i] * ci[i];
            sum_im += fp.re[i] * ci[i] + fp.im[i] * cr[i];
          }
        } else if (fp.re != nullptr) {
          for (size_t i = 0; i < np; ++i) {
            sum_re += fp.re[i] * cr[i];
            sum_im += fp.re[i] * ci[i];
          }
        } else {
          for (size_t i = 0; i < np; ++i) {
            sum_re -= fp.im[i] * ci[i];
            sum_im += fp.im[i] * cr[i];
          }
        }
        row_re[j] = sum_re;
        row_im[j] = sum_im;
      }
      std::complex<double> total{0.0, 0.0};
      for (size_t j = 0; j < nq; ++j) total += factor_at(fq, j) * std::complex<double>(row_re[j], row_im[j]);
      total *= factor_at(fn, 0);
      (electric ? vectors.n : vectors.l)[face.axis[c]] += total;
    }
  }
  return vectors;
}

std::vector<double> FarFieldTransform::intensities(const std::vector<Direction>& directions, int threads) const {
  std::vector<double> result(directions.size());
  const auto work = [&](size_t first, size_t last) {
    for (size_t d = first; d < last; ++d) {
      const Direction& direction = directions[d];
      const RadiationVectors v = radiation_vectors(direction);
      const double ct = std::cos(direction.theta_rad), st = std::sin(direction.theta_rad);
      const double cp = std::cos(direction.phi_rad), sp = std::sin(direction.phi_rad);
      const auto theta_part = [&](const std::array<std::complex<double>, 3>& a) {
        return a[0] * ct * cp + a[1] * ct * sp - a[2] * st;
      };
      const auto phi_part = [&](const std::array<std::complex<double>, 3>& a) { return -a[0] * sp + a[1] * cp; };
      const double eta = kFreeSpaceImpedanceOhm;
      const std::complex<double> e_theta = phi_part(v.l) + eta * theta_part(v.n);
      const std::complex<double> e_phi = theta_part(v.l) - eta * phi_part(v.n);
      result[d] = wavenumber_ * wavenumber_ / (32.0 * kPi * kPi * eta) * (std::norm(e_theta) + std::norm(e_phi));
    }
  };
  const size_t workers = std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(std::max(threads, 1)),
                                                              directions.size()));
  std::vector<std::thread> pool;
  const size_t share = (directions.size() + workers - 1) / workers;
  for (size_t w = 1; w < workers; ++w) {
    pool.emplace_back(work, std::min(directions.size(), w * share), std::min(directions.size(), (w + 1) * share));
  }
  work(0, std::min(directions.size(), share));
  for (std::thread& thread : pool) thread.join();
  return result;
}

GaussLegendre gauss_legendre(int n) {
  if (n < 1) throw std::invalid_argument("a Gauss-Legendre rule needs at least one node");
  GaussLegendre rule{std::vector<double>(static_cast<size_t>(n)), std::vector<double>(static_cast<size_t>(n))};
  for (int i = 0; i < (n + 1) / 2; ++i) {
    double x = std::cos(kPi * (i + 0.75) / (n + 0.5));  // the i-th root from x = 1, asymptotically
    double derivative = 0.0;
    for (int iteration = 0; iteration < 100; ++iteration) {
      // P_n(x) and P_n'(x) by the three-term recurrence.
      double p0 = 1.0, p1 = x;
      for (int m = 2; m <= n; ++m) {
        const double p2 = ((2.0 * m - 1.0) * x * p1 - (m - 1.0) * p0) / m;
        p0 = p1;
        p1 = p2;
      }
      const double pn = n == 1 ? x : p1;
      const double previous = n == 1 ? 1.0 : p0;
      derivative = n * (x * pn - previous) / (x * x - 1.0);
      const double step = pn / derivative;
      x -= step;
      if (std::abs(step) <= 1e-16) break;
    }
    const double weight = 2.0 / ((1.0 - x * x) * derivative * derivative);
    rule.nodes[static_cast<size_t>(i)] = -x;
    rule.nodes[static_cast<size_t>(n - 1 - i)] = x;
    rule.weights[static_cast<size_t>(i)] = weight;
    rule.weights[static_cast<size_t>(n - 1 - i)] = weight;
  }
  return rule;
}

std::vector<WeightedDirection> sphere_quadrature(double wavenumber_radius, const Symmetry& symmetry) {
  const double kr = std::max(wavenumber_radius, 1.0);
  const int band = static_cast<int>(std::ceil(kr + 1.8 * std::pow(kQuadratureDigits, 2.0 / 3.0) * std::cbrt(kr)));
  const GaussLegendre rule = gauss_legendre(band + 1);
  // Phi nodes 2 pi m / M, M > 2 L and a multiple of four, so that the mirrors
  // map nodes onto nodes: y = 0 takes phi to -phi, x = 0 takes it to pi - phi.
  const int nodes = 4 * ((2 * band + 1) / 4 + 1);
  std::map<int, int> orbit_sizes;  // each node's representative, the least of its images
  for (int m = 0; m < nodes; ++m) {
    int representative = m;
    int image = m;
    for (int fold = 0; fold < 4; ++fold) {
      if (symmetry.y0 != Mirror::none) image = (nodes - image) % nodes;
      representative = std::min(representative, image);
      if (symmetry.x0 != Mirror::none) image = ((nodes / 2 - image) % nodes + nodes) % nodes;
      representative = std::min(representative, image);
    }
    ++orbit_sizes[representative];
  }
  std::vector<WeightedDirection> directions;
  const double phi_weight = 2.0 * kPi / nodes;
  for (size_t t = 0; t < rule.nodes.size(); ++t) {
    const double theta = std::acos(rule.nodes[t]);
    for (const auto& [m, count] : orbit_sizes) {
      directions.push_back({{theta, phi_weight * m}, rule.weights[t] * phi_weight * count});
    }
  }
  return directions;
}

}  // namespace kalven::simulation
