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

// The far field's power density over theta (0 to 180 degrees) and phi (0 to
// 90 degrees) at each frequency, as the transform wrote it.
struct FarField {
  std::vector<double> frequencies_hz;
  std::vector<double> theta_deg;
  std::vector<double> phi_deg;
  // power[f][p * theta count + t]: W/m^2 at the transform's radius
  std::vector<std::vector<double>> power;
};

// Reads the transform's HDF5 file (/Mesh/theta, /Mesh/phi in radians, the
// attribute Frequency of /nf2ff and /nf2ff/P_rad/FD/f<n> stored phi by
// theta). Throws std::runtime_error when a part is missing or its size does
// not match.
FarField read_far_field(const std::filesystem::path& file);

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

struct FullWaveFrequency {
  double frequency_ghz;
  double s11_db;             // |S11|
  double directivity_dbi;    // on boresight
  double realized_gain_dbi;  // directivity less the mismatch: the walls are lossless
  std::vector<CutSample> e_cut;  // phi = 90 degrees, the y-z plane
  std::vector<CutSample> h_cut;  // phi = 0, the x-z plane
  FullWaveBeamwidths e_plane;
  FullWaveBeamwidths h_plane;
};

// Directivity on boresight of the whole horn: 4 pi times the boresight
// intensity over the radiated power, the power integrated over the sphere by
// the trapezoidal rule on the transform's grid (phi over the quarter, times
// four by symmetry). Figures for frequency index `index` of the far field.
FullWaveFrequency frequency_result(const FarField& far_field, size_t index, double frequency_ghz, double reflection);

}  // namespace kalven::simulation
