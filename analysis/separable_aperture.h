// Directivity, beamwidths and cuts of an aperture field that separates into
// an E-plane and an H-plane line field.
#pragma once

#include <vector>

#include "analysis/line_aperture.h"
#include "analysis/model_response.h"
#include "analysis/radiation_pattern.h"

namespace kalven {

// The field's two factors at one wavelength, inches.
struct SeparableAperture {
  double lambda;
  LineAperture e_plane;  // along the height B
  LineAperture h_plane;  // along the width A
};

// One plane's factor of the directivity, |F(0)|^2 / power, inches: the
// directivity is (4 pi / lambda^2) times the two planes' factors.
double plane_directivity_factor(const LineAperture& line);

// Directivity in dBi from the two planes' factors, inches each.
double directivity_dbi(double lambda, double e_factor, double h_factor);

// Directivity and the beamwidths of the cuts with the Huygens factor.
ModelResponse separable_response(const SeparableAperture& aperture);

// Beamwidths of one line factor's cut with the Huygens factor, degrees.
struct LineBeamwidths {
  std::optional<double> at_3db_deg;
  std::optional<double> at_10db_deg;
};
LineBeamwidths line_beamwidths(const LineAperture& line, double lambda);

// The cut of one line factor, with the Huygens factor: levels relative to
// its boresight floored at kPatternFloorDb, gains over a boresight directivity in dBi.
std::vector<PatternPoint> line_cut(const LineAperture& line, double directivity_dbi, AngleRange range);

// The cut of one plane, with the Huygens factor; relative levels floored at kPatternFloorDb.
std::vector<PatternPoint> separable_cut(const SeparableAperture& aperture, PatternPlane plane, AngleRange range);

// Level in dB of a power ratio, floored at kPatternFloorDb.
float floored_level_db(double ratio);

}  // namespace kalven
