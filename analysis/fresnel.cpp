// Fresnel integrals S(x) and C(x) by Boersma's (1960) approximation.
//
// With t = (pi/2) x^2, C(x) - i S(x) is
//   e^(-it) sqrt(t/4) sum (a(n) + i b(n)) (t/4)^n             for t <= 4,
//   (1 - i)/2 + e^(-it) sqrt(4/t) sum (c(n) + i d(n)) (4/t)^n   for t > 4,
// n = 0..11 (the c sum starts at n = 1), evaluated by Horner's rule from n = 11
// down with cos t and sin t computed once. Both integrals are odd in x. The
// tail (1/2 - C) - i (1/2 - S) times e^(it) follows from the same sums
// without the large-argument branch's cos t and sin t, in double precision
// (with the coefficients as stored, good to about 1e-7). The
// approximation itself is good to about 1e-9; in single precision the results
// agree with the exact values to about 1e-7, and to about 1e-6 near the branch
// limit |x| = sqrt(8/pi), where the small-argument polynomials cancel most.
#include "analysis/fresnel.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/checked_math.h"
#include "core/constants.h"

namespace kalven {
namespace {

// Boersma's coefficients, small-argument branch (y = t/4).
constexpr std::array<float, 12> kSmallA = {+1.595769140f, -0.000001702f, -6.808568854f, -0.000576361f,
                                           +6.920691902f, -0.016898657f, -3.050485660f, -0.075752419f,
                                           +0.850663781f, -0.025639041f, -0.150230960f, +0.034404779f};
constexpr std::array<float, 12> kSmallB = {-0.000000033f, +4.255387524f, -0.000092810f, -7.780020400f,
                                           -0.009520895f, +5.075161298f, -0.138341947f, -1.363729124f,
                                           -0.403349276f, +0.702222016f, -0.216195929f, +0.019547031f};

// Boersma's coefficients, large-argument branch (y = 4/t). c(0) is zero: the
// c sum has no constant term.
constexpr std::array<float, 12> kLargeC = {0.0f,          -0.024933975f, +0.000003936f, +0.005770956f,
                                           +0.000689892f, -0.009497136f, +0.011948809f, -0.006748873f,
                                           +0.000246420f, +0.002102967f, -0.001217930f, +0.000233939f};
constexpr std::array<float, 12> kLargeD = {+0.199471140f, +0.000000023f, -0.009351341f, +0.000023006f,
                                           +0.004851466f, +0.001903218f, -0.017122914f, +0.029064067f,
                                           -0.027928955f, +0.016497308f, -0.005598515f, +0.000838386f};

constexpr float kBranchLimit = 4.0f;   // t at and below which the small-argument branch holds
constexpr float kLimitValue = 0.5f;    // S and C as x tends to +infinity

// sum of coefficients[n] y^n for n = first..11, Horner's rule from n = 11 down.
// A sum without its constant term (first = 1) ends with a multiplication by y.
template <typename Real>
Real horner(const std::array<float, 12>& coefficients, Real y, int32_t first) {
  Real sum = coefficients[11];
  for (int32_t n = 10; n >= first; --n) sum = sum * y + coefficients[n];
  return first == 0 ? sum : sum * y;
}

}  // namespace

FresnelIntegrals fresnel(float x) {
  const float t = x * x * kHalfPi;  // never negative
  const float cos_t = checked_cos(t);
  const float sin_t = checked_sin(t);
  // NaN has been reported above; where the run goes on, it yields zeros.
  if (std::isnan(x)) return {0.0f, 0.0f};
  const float sign = x < 0.0f ? -1.0f : 1.0f;

  if (t <= kBranchLimit) {
    const float y = t / kBranchLimit;
    const float p = horner(kSmallA, y, 0);
    const float q = horner(kSmallB, y, 0);
    const float root_y = checked_sqrt(y);
    return {sign * root_y * (p * sin_t - q * cos_t), sign * root_y * (p * cos_t + q * sin_t)};
  }
  const float y = kBranchLimit / t;
  const float p = horner(kLargeC, y, 1);
  const float q = horner(kLargeD, y, 0);
  const float root_y = checked_sqrt(y);
  return {sign * (kLimitValue - root_y * (q * cos_t - p * sin_t)),
          sign * (kLimitValue + root_y * (p * cos_t + q * sin_t))};
}

std::complex<double> turned_fresnel_tail(double x) {
  const double t = x * x * (std::numbers::pi / 2.0);
  if (t <= kBranchLimit) {
    const double y = t / kBranchLimit;
    const std::complex<double> sum(horner(kSmallA, y, 0), horner(kSmallB, y, 0));
    return std::complex<double>(kLimitValue, -kLimitValue) * std::polar(1.0, t) - std::sqrt(y) * sum;
  }
  const double y = kBranchLimit / t;
  return -std::sqrt(y) * std::complex<double>(horner(kLargeC, y, 1), horner(kLargeD, y, 0));
}

void FRNL2(const float& X, float& S, float& C) {
  const FresnelIntegrals integrals = fresnel(X);
  S = integrals.sine;
  C = integrals.cosine;
}

}  // namespace kalven
