// Gauss-Legendre quadrature of even line apertures and the beamwidth search
// of the gain models.
//
// Quadrature: the n-point Gauss-Legendre rule on 0..half_width (nodes as the
// roots of P_n by Newton's method from Tricomi's estimate cos(pi (i - 1/4) /
// (n + 1/2)), to machine precision; Abramowitz and Stegun 25.4.29). The rule
// is exact for polynomials of degree 2n - 1; for an integrand whose phase
// turns through at most phi radians over the interval (omega = phi / 2 on the
// rule's -1..1) its error falls off like (e omega / 4n)^(2n). The rule used
// is the smallest of 8 to 256 nodes that puts that bound below 1e-13;
// against a brute-force Simpson integration the far fields agree to a
// relative 1e-10 (tests/gain_models_test.cpp).
//
// Beamwidths: the level is walked out from boresight in steps of 0.05 beam
// points (sine steps of 0.05 lambda / aperture, at most 0.01) to the first
// sample at or below the threshold; the crossing between that sample and the
// one before is found by the Illinois variant of regula falsi on the level in
// dB (Dowell and Jarratt, BIT 11, 1971), to 1e-9 in the sine or 1e-6 dB
// in the level. A dip below
// the threshold narrower than one step can be stepped over.
#include "analysis/line_aperture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kalven {
namespace {

constexpr std::array<int, 13> kRuleSizes = {8, 12, 16, 20, 24, 32, 40, 48, 64, 96, 128, 192, 256};
constexpr double kRuleErrorBound = 1e-13;   // (e omega / 4n)^(2n) at most this
constexpr double kWalkBeamPoints = 0.05;    // walk step, beam points
constexpr double kLargestWalkStep = 0.01;   // walk step in sine for apertures under 5 wavelengths
constexpr double kSineTolerance = 1e-9;     // refinement of a crossing: bracket in sine,
constexpr double kLevelToleranceDb = 1e-6;  // or level within this of the threshold
constexpr int kRefinementLimit = 60;        // Illinois steps at most
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

struct Rule {
  std::vector<double> node;    // on -1..1
  std::vector<double> weight;
};

Rule gauss_legendre(int n) {
  Rule rule{std::vector<double>(static_cast<size_t>(n)), std::vector<double>(static_cast<size_t>(n))};
  for (int i = 0; i < n; ++i) {
    double x = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5));
    double derivative = 1.0;
    for (int iteration = 0; iteration < 100; ++iteration) {
      double p0 = 1.0;
      double p1 = x;
      for (int order = 2; order <= n; ++order) {  // (m) P_m = (2m - 1) x P_(m-1) - (m - 1) P_(m-2)
        const double p2 = ((2.0 * order - 1.0) * x * p1 - (order - 1.0) * p0) / order;
        p0 = p1;
        p1 = p2;
      }
      derivative = n * (x * p1 - p0) / (x * x - 1.0);
      const double step = p1 / derivative;
      x -= step;
      if (std::fabs(step) < 1e-15) break;
    }
    rule.node[static_cast<size_t>(i)] = x;
    rule.weight[static_cast<size_t>(i)] = 2.0 / ((1.0 - x * x) * derivative * derivative);
  }
  return rule;
}

const Rule& rule_for(double phase_span) {
  static const std::array<Rule, kRuleSizes.size()> rules = [] {
    std::array<Rule, kRuleSizes.size()> made;
    for (size_t i = 0; i < kRuleSizes.size(); ++i) made[i] = gauss_legendre(kRuleSizes[i]);
    return made;
  }();
  const double omega = phase_span / 2.0;
  for (size_t i = 0; i < kRuleSizes.size(); ++i) {
    const double n = kRuleSizes[i];
    if (std::pow(std::numbers::e * omega / (4.0 * n), 2.0 * n) <= kRuleErrorBound) return rules[i];
  }
  return rules.back();
}

double level_db(double ratio) { return 10.0 * std::log10(std::max(ratio, 1e-300)); }

}  // namespace

LineAperture sample_line_aperture(double wavenumber, double half_width, double phase_span,
                                  const std::function<std::complex<double>(double)>& field, double power) {
  const Rule& rule = rule_for(phase_span);
  LineAperture aperture{wavenumber, half_width, {}, {}, power};
  aperture.position.reserve(rule.node.size());
  aperture.weight.reserve(rule.node.size());
  for (size_t i = 0; i < rule.node.size(); ++i) {
    const double y = half_width * (rule.node[i] + 1.0) / 2.0;
    aperture.position.push_back(y);
    aperture.weight.push_back(rule.weight[i] * half_width * field(y));  // 2 w_i (half / 2) field
  }
  return aperture;
}

std::complex<double> far_field(const LineAperture& aperture, double sine) {
  std::complex<double> sum = 0.0;
  for (size_t i = 0; i < aperture.position.size(); ++i) {
    sum += aperture.weight[i] * std::cos(aperture.wavenumber * aperture.position[i] * sine);
  }
  return sum;
}

double huygens_power_factor(double cosine) {
  const double half_sum = (1.0 + cosine) / 2.0;
  return half_sum * half_sum;
}

std::vector<double> walk_levels(const LineAperture& aperture, double du, double lowest) {
  const size_t nodes = aperture.position.size();
  std::vector<double> twice_cos_step(nodes);
  std::vector<double> previous(nodes);  // cos(k y (n - 1) du)
  std::vector<double> current(nodes, 1.0);  // cos(k y n du)
  for (size_t i = 0; i < nodes; ++i) {
    const double step_cos = std::cos(aperture.wavenumber * aperture.position[i] * du);
    twice_cos_step[i] = 2.0 * step_cos;
    previous[i] = step_cos;  // cos(-x) = cos(x)
  }
  const double boresight = std::norm(far_field(aperture, 0.0));
  std::vector<double> levels;
  for (int n = 0; n * du <= 1.0; ++n) {
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < nodes; ++i) sum += aperture.weight[i] * current[i];
    const double level = std::norm(sum) / boresight * huygens_power_factor(std::sqrt(std::max(0.0, 1.0 - n * du * n * du)));
    levels.push_back(level);
    if (level <= lowest) break;
    for (size_t i = 0; i < nodes; ++i) {
      const double next = twice_cos_step[i] * current[i] - previous[i];
      previous[i] = current[i];
      current[i] = next;
    }
  }
  return levels;
}

std::optional<double> beamwidth_from_walk(const std::vector<double>& walk, double du, double threshold,
                                          const std::function<double(double)>& ratio) {
  const auto below = std::find_if(walk.begin(), walk.end(), [&](double level) { return level <= threshold; });
  if (below == walk.end() || below == walk.begin()) return std::nullopt;
  const double threshold_db = level_db(threshold);
  double inside = du * static_cast<double>(below - walk.begin() - 1);
  double outside = std::min(inside + du, 1.0);
  double inside_excess = level_db(*(below - 1)) - threshold_db;  // > 0
  double outside_excess = level_db(*below) - threshold_db;       // <= 0
  int last_side = 0;
  for (int step = 0; step < kRefinementLimit && outside - inside > kSineTolerance; ++step) {
    const double middle = outside - outside_excess * (outside - inside) / (outside_excess - inside_excess);
    const double excess = level_db(ratio(middle)) - threshold_db;
    if (std::fabs(excess) <= kLevelToleranceDb) return 2.0 * std::asin(middle) * kDegreesPerRadian;
    if (excess > 0.0) {
      inside = middle;
      inside_excess = excess;
      if (last_side == -1) outside_excess /= 2.0;
      last_side = -1;
    } else {
      outside = middle;
      outside_excess = excess;
      if (last_side == +1) inside_excess /= 2.0;
      last_side = +1;
    }
  }
  return 2.0 * std::asin((inside + outside) / 2.0) * kDegreesPerRadian;
}

double walk_step(double lambda, double aperture) {
  return std::min(kWalkBeamPoints * lambda / aperture, kLargestWalkStep);
}

}  // namespace kalven
