// The far field of the fields recorded on the near-field box: the surface
// equivalence principle turns the tangential E and H on the box's faces into
// magnetic and electric surface currents, M = -n x E and J = n x H, whose
// radiation in free space is the field outside the box; their mirror images
// in the symmetry planes stand for the parts of the model left out. The
// radiation vectors N = sum J e^(j k r.r') dA and L = sum M e^(j k r.r') dA
// give the radiation intensity
//   U = k^2 / (32 pi^2 eta) (|L_phi + eta N_theta|^2 + |L_theta - eta N_phi|^2)
// (C. A. Balanis, Antenna Theory, 3rd ed., 2005, sections 12.3 and 6.8, for
// phasors of e^(j w t)). The integrals are the trapezoidal rule over the
// nodes; a face's sum is separable along its two axes, so a direction costs
// one multiply-add per node and current component.
#pragma once

#include <vector>

#include "simulation/near_field.h"

namespace kalven::simulation {

// A direction of the far field: theta from +z, phi from +x towards +y, radians.
struct Direction {
  double theta_rad;
  double phi_rad;
};

class FarFieldTransform {
 public:
  // `planes`: the faces of the near-field box at `frequency_hz`, restored at
  // the mirrors (restored_at_mirrors), each with its outward normal.
  FarFieldTransform(const std::vector<FieldPlane>& planes, const Symmetry& symmetry, double frequency_hz);
  FarFieldTransform(const FarFieldTransform&) = delete;
  FarFieldTransform& operator=(const FarFieldTransform&) = delete;
  ~FarFieldTransform();

  // Radiation intensity of the whole model (the mirror images included) in
  // each direction, W/sr, computed on `threads` threads.
  std::vector<double> intensities(const std::vector<Direction>& directions, int threads) const;

  // Free-space wavenumber, rad/m, and the radius of the smallest sphere about
  // the transform's centre (on the axis, half way along the box) that holds
  // every node and its mirror images, m: k R bounds how fast the radiation
  // intensity can vary over the sphere of directions.
  double wavenumber_per_m() const { return wavenumber_; }
  double source_radius_m() const { return source_radius_m_; }

 private:
  struct Currents;  // a face's area-weighted surface currents
  struct RadiationVectors;
  RadiationVectors radiation_vectors(const Direction& direction) const;

  std::vector<Currents> faces_;
  Symmetry symmetry_;
  double wavenumber_;
  double source_radius_m_;
};

// The directions and weights of a quadrature over the sphere that
// integrates the radiation intensity of sources within a sphere of radius
// R: such an intensity holds spherical harmonics of degree up to 2 L only,
// L = kR + 1.8 d^(2/3) (kR)^(1/3) for d digits (the excess-bandwidth rule
// of W. C. Chew, J.-M. Jin, E. Michielssen and J. Song, Fast and Efficient
// Algorithms in Computational Electromagnetics, Artech House, 2001, section
// 3.4), so Gauss-Legendre in cos(theta) with L + 1 nodes and the trapezoidal
// rule in phi with more than 2 L nodes integrate it exactly. The mirrors'
// symmetry folds phi onto the part of the circle they leave (a quarter for
// a quarter model), each direction's weight (sr) counting its images.
struct WeightedDirection {
  Direction direction;
  double weight_sr;
};

std::vector<WeightedDirection> sphere_quadrature(double wavenumber_radius, const Symmetry& symmetry);

// Nodes and weights of the n-point Gauss-Legendre rule on [-1, 1], by
// Newton's method on the Legendre polynomial from its asymptotic roots
// (Abramowitz and Stegun 25.4.29: w = 2 / ((1 - x^2) P_n'(x)^2)); accurate
// to a few units of the last place for any n.
struct GaussLegendre {
  std::vector<double> nodes;
  std::vector<double> weights;
};

GaussLegendre gauss_legendre(int n);

}  // namespace kalven::simulation
