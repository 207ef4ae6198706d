// What a finished run gives, read back from the solver's files and reduced
// to the horn's figures at each frequency: the port's reflection from its
// voltage probes, and the directivity and the principal-plane cuts from the
// far-field transform.
#pragma once

#include <array>
#include <complex>
#include <filesystem>
#include <optional>
#include <vector>

#include "simulation/near_field.h"
#include "simulation/solver_model.h"

namespace kalven::simulation {

// A probe's record: time (s) and value at each time step.
struct ProbeRecord {
  std::vector<double> time_s;
  std::vector<double> value;
};

// The text file openEMS writes for a probe: '%' comment lines, then lines
// of time, value and possibly more columns. Throws std::runtime_error when
// the file cannot be read or holds no samples.
ProbeRecord read_probe(const std::filesystem::path& file);

// Spectrum of a record at a frequency, Hz: the sum of value e^(-j 2 pi f t) dt.
std::complex<double> spectrum_at(const ProbeRecord& record, double frequency_hz);

// Reflection coefficient magnitude of a guide's one propagating mode, from
// its voltage spectra at three equally spaced planes in the order the
// incident wave meets them. There V_n = A x^n + B / x^n, x = e^(-j beta d):
// V_1 + V_3 = (x + 1/x) V_2 gives x (the root of phase in (-pi, 0), the
// wave that travels on), V_1 and V_2 then give A and B, and the reflection
// is |B / A|. The fields themselves give beta, so neither the mode's wave
// impedance nor the mesh's dispersion enters (three-plane standing-wave
// separation; with voltage and current at one plane, the impedance's few
// per cent of discretisation error moved |S11| by up to 4 dB from plane to
// plane at -20 dB). Throws std::runtime_error when the voltages cannot
// separate the two waves (no voltage at the middle plane, or a phase step of
// 0 or a half turn).
double reflection_from_voltage_planes(const std::array<std::complex<double>, 3>& voltage);

// One principal-plane cut: angles from boresight 0 to 180 degrees (the
// horn's cuts are symmetric about boresight) and the level relative to
// boresight, dB.
struct CutSample {
  double angle_deg;
  double relative_db;
};

struct FullWaveBeamwidths {
  std::optional<double> at_3db_deg;
  std::optional<double> at_10db_deg;
};

// Full width of a symmetric cut where it first falls to `level_db` (negative)
// walking out from boresight, linearly interpolated in dB between samples;
// nothing when it never does within 90 degrees.
std::optional<double> cut_full_width_deg(const std::vector<CutSample>& cut, double level_db);

// The energy balance of a run at one frequency: the power the horn accepts
// from the guide (the incident wave's less the reflected one's) must leave as
// radiation, the walls being lossless; the ratio shows what the mesh, the
// absorbing boundary, the near-field box and the transform lose or add.
struct PowerBalance {
  double accepted_w;  // through the guide's power plane towards the horn
  double radiated_w;  // the far field's intensity integrated over the sphere
  double box_w;       // through the near-field box's faces
  double ratio() const { return radiated_w / accepted_w; }
};

// A balance off by more than this share is worth a warning: the horns' runs
// close it within 0.5 % at every mesh level (docs/accuracy.md), an open-ended
// guide, which sends a fifth of its power backwards, within 1.4 % at the
// coarse level.
inline constexpr double kBalanceTolerance = 0.01;
// Beyond this share the run's figures are not to be trusted.
inline constexpr double kBalanceTrustLimit = 0.02;

struct FullWaveFrequency {
  double frequency_ghz;
  double s11_db;             // |S11|
  double directivity_dbi;    // on boresight, over the radiated power
  double realized_gain_dbi;  // directivity less the mismatch: the walls are lossless
  PowerBalance power;
  std::vector<CutSample> e_cut;  // phi = 90 degrees, the y-z plane
  std::vector<CutSample> h_cut;  // phi = 0, the x-z plane
  FullWaveBeamwidths e_plane;
  FullWaveBeamwidths h_plane;
};

// The near-field box's faces at frequency index n of a finished run in
// `folder`, read from the dumps of E and H (one plane per face, in order)
// and restored at the mirrors.
std::vector<FieldPlane> read_box_faces(const std::filesystem::path& folder, const FieldDump& e, const FieldDump& h,
                                       const std::vector<BoxFace>& faces, size_t n, double frequency_hz,
                                       const Symmetry& symmetry);

// The far-field figures of one frequency from the transform of the
// near-field box's faces (restored at the mirrors): the radiated power by
// sphere_quadrature, the boresight directivity over it, and the E- and
// H-plane cuts from 0 to 180 degrees by half a degree with their
// beamwidths. `accepted_w` is the power through the guide's power plane,
// `box_w` through the box's faces; `reflection` the port's |S11| as a ratio.
FullWaveFrequency frequency_result(double frequency_ghz, const std::vector<FieldPlane>& faces,
                                   const Symmetry& symmetry, double accepted_w, double box_w, double reflection,
                                   int threads);

}  // namespace kalven::simulation
