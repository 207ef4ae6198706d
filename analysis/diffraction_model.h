// The edge-diffraction model: the E plane by the geometrical and uniform
// theory of diffraction at the aperture's E-plane edges, with the modes the
// edges send back into the flare; the H plane by the classical quadratic-front
// aperture field.
#pragma once

#include <complex>
#include <vector>

#include "analysis/horn.h"
#include "analysis/model_response.h"
#include "analysis/radiation_pattern.h"

namespace kalven {

// Kouyoumjian and Pathak's uniform diffraction coefficient of a perfectly
// conducting half-plane, hard case (magnetic field along the edge), for an
// observer far from the edge: phi and phi' the angles of the diffracted and
// incident rays from the face at phi = 0, radians; L the distance parameter,
// inches, and k the wavenumber, radians per inch. The diffracted field is the
// incident field at the edge times this and exp(-j k s) / sqrt(s).
std::complex<double> hard_edge_coefficient(double k, double distance_parameter, double phi, double incidence);

// Boresight directivity and beamwidths at a frequency in GHz.
ModelResponse diffraction_response(float frequency_ghz, const Horn& horn);

// The cut of one principal plane, as pattern_cut gives the classical one.
std::vector<PatternPoint> diffraction_cut(float frequency_ghz, const Horn& horn, PatternPlane plane,
                                          AngleRange range = {});

// A mode of the E-plane sector that the edges send back into the flare and
// that returns to the aperture from its turning radius.
struct ReturningMode {
  double order;                     // nu = m pi / (2 psi), m = 2, 4, ...
  double ray_angle;                 // alpha = asin(nu / (k lE)): its rays' angle to the walls at the aperture, radians
  std::complex<double> edge_field;  // its field at each edge on its way out
  // Each of its two ray families' far field leaving the aperture, before the
  // family's angular phase and the apex's distance:
  // edge_field / 2 sqrt(lE cos alpha) exp(j (k lE cos alpha + nu alpha)).
  std::complex<double> family_far_field;
};

// The E-plane ray field of the model: the far-field pattern function P(theta)
// of the E-plane section (field = P(theta) exp(-j k R) / sqrt(R), R inches),
// for the sectoral wave of amplitude 1 at the aperture's centre.
class EPlaneRays {
 public:
  EPlaneRays(float frequency_ghz, const Horn& horn);

  // P(theta), theta in radians from the axis towards the upper edge.
  std::complex<double> pattern(double theta) const;

  // The power the sectoral wave carries through the aperture, in the same
  // units: 2 r psi, r the apex distance and psi the half flare angle.
  double power() const;

  // The returning modes, lowest first: every even mode that propagates at the aperture.
  const std::vector<ReturningMode>& returning_modes() const { return returning_; }

  // One returning mode's part of P(theta): its two ray families where they
  // leave through the aperture, and its diffraction at both edges.
  std::complex<double> returning_pattern(const ReturningMode& mode, double theta) const;

  double wavelength() const { return lambda_; }
  double height() const { return 2.0 * half_height_; }

 private:
  double lambda_;
  double k_;
  double half_height_;   // b = B / 2, inches
  double slant_radius_;  // lE, inches
  double apex_distance_; // r = sqrt(lE^2 - b^2), inches
  double half_flare_;    // psi = atan(b / r), radians
  std::complex<double> edge_field_;  // the sectoral wave at each edge
  std::complex<double> crossing_;    // the wave diffracted by one edge on arrival at the other
  std::vector<ReturningMode> returning_;

  struct Direction;
  Direction direction(double theta) const;
  std::complex<double> returning_pattern(const ReturningMode& mode, const Direction& towards) const;
};

}  // namespace kalven
