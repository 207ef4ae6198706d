#include "simulation/solver_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kalven::simulation {

namespace {

// Speed of light in vacuum, mm per ns (exact by the SI definition of the metre).
constexpr double kLightSpeedMmPerNs = 299.792458;

// Memory per cell, bytes: six field components and their twelve update
// coefficients in single precision (72 bytes), the operator's equivalent
// circuit kept while it is built (48 bytes), the absorbing layer and vector
// padding; measured 190 bytes per cell (peak resident size) on the README's
// horn at a coarse mesh.
constexpr int64_t kBytesPerCell = 200;

// The Gaussian pulse's 20 dB half-width is this many times half the band, so
// that the band's edges lie within 2.2 dB of its peak (20 dB over the factor
// squared; the floor on its low edge can narrow it: over 10 to 14 GHz in
// WR-90 the edges lie 3.1 dB down). With the edges 9 dB down (a factor 1.5)
// the README's horn read 20.71 and 20.35 dBi at 14 GHz on two meshes of a 10
// to 14 GHz run, against 20.54 and 20.60 when run at 14 GHz alone. The
// half-width is at least this share of its centre frequency (a single
// frequency still needs a pulse).
constexpr double kPulseWidthPerHalfBand = 3.0;
constexpr double kSmallestPulseShare = 0.15;


constexpr double kPulseLengthPerHalfWidth = 2.0 * 9.0 / (2.0 * std::numbers::pi);  // openEMS' Gaussian: 9/(2 pi fc) each side
constexpr double kMaximumTransits = 40.0;

double smallest_cell(const std::vector<double>& lines) {
  double smallest = lines.back() - lines.front();
  for (size_t i = 1; i < lines.size(); ++i) smallest = std::min(smallest, lines[i] - lines[i - 1]);
  return smallest;
}

}  // namespace

Excitation band_excitation(double lowest_ghz, double highest_ghz, double lowest_edge_ghz) {
  const double centre = (lowest_ghz + highest_ghz) / 2.0;
  const double half_width = std::min(
      std::max(kPulseWidthPerHalfBand * (highest_ghz - lowest_ghz) / 2.0, kSmallestPulseShare * centre),
      centre - lowest_edge_ghz);
  return {centre, half_width};
}

int64_t longest_run_timesteps(const std::array<std::vector<double>, 3>& lines_mm, double pulse_half_width_ghz) {
  double extents = 0.0;
  for (const std::vector<double>& lines : lines_mm) extents += lines.back() - lines.front();
  const double transit_ns = extents / kLightSpeedMmPerNs;
  const double pulse_ns = kPulseLengthPerHalfWidth / pulse_half_width_ghz;
  return static_cast<int64_t>(std::ceil((pulse_ns + kMaximumTransits * transit_ns) / time_step_ns(lines_mm)));
}

int64_t cell_count(const SolverModel& model) {
  int64_t cells = 1;
  for (const std::vector<double>& lines : model.lines_mm) cells *= static_cast<int64_t>(lines.size());
  return cells;
}

int64_t estimated_memory_bytes(const SolverModel& model) { return cell_count(model) * kBytesPerCell; }

double time_step_ns(const std::array<std::vector<double>, 3>& lines_mm) {
  double inverse_squares = 0.0;
  for (const std::vector<double>& lines : lines_mm) inverse_squares += 1.0 / std::pow(smallest_cell(lines), 2);
  return 1.0 / (kLightSpeedMmPerNs * std::sqrt(inverse_squares));
}

std::string dump_file_name(const FieldDump& dump, size_t plane) {
  return dump.name + (dump.planes.size() > 1 ? '_' + std::to_string(plane) : std::string()) + ".h5";
}

}  // namespace kalven::simulation
