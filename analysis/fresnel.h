// Fresnel integrals S(x) and C(x).
#pragma once

#include <complex>

namespace kalven {

struct FresnelIntegrals {
  float sine;    // S(x) = integral from 0 to x of sin(pi u^2 / 2) du
  float cosine;  // C(x) = integral from 0 to x of cos(pi u^2 / 2) du
};

FresnelIntegrals fresnel(float x);

// The Fresnel integrals' tail with its fast phase taken out, in double
// precision, x >= 0: exp(j pi x^2 / 2) [(1/2 - C(x)) - j (1/2 - S(x))], which
// tends to -j / (pi x) as x grows; good to about 1e-7.
std::complex<double> turned_fresnel_tail(double x);

// By-reference form: X in, S(X) and C(X) out.
void FRNL2(const float& X, float& S, float& C);

}  // namespace kalven
