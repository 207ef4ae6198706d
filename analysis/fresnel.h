// Fresnel integrals S(x) and C(x).
#pragma once

namespace kalven {

struct FresnelIntegrals {
  float sine;    // S(x) = integral from 0 to x of sin(pi u^2 / 2) du
  float cosine;  // C(x) = integral from 0 to x of cos(pi u^2 / 2) du
};

FresnelIntegrals fresnel(float x);

// By-reference form: X in, S(X) and C(X) out.
void FRNL2(const float& X, float& S, float& C);

}  // namespace kalven
