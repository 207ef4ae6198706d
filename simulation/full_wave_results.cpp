/*
 * Turns a solver run's recorded probes and field dumps into the figures of a horn at one
 * frequency: reflection, directivity, realized gain, power balance, pattern cuts and beamwidths.
 * Probe text becomes a time record, then a complex amplitude at the wanted frequency, and three
 * such amplitudes along the feed give the reflection magnitude. Separately, the dumped box faces
 * are loaded and go through the far-field transform, whose intensities are both integrated over
 * the sphere and read along two cuts. The reflection enters that last step only as a number, so it
 * has to be worked out first.
 */
#include "simulation/full_wave_results.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>

#include "simulation/far_field.h"

namespace kalven::simulation {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegreesPerRadian = 180.0 / kPi;
constexpr double kBoresightSpanDeg = 90.0;  // a beamwidth is sought within this angle of boresight
constexpr double kHzPerGhz = 1e9;

// The cuts from boresight to 180 degrees by half a degree: a straight line
// in dB between samples this close finds a 3 dB width within a hundredth of
// a degree.
constexpr double kCutStepDeg = 0.5;
// 360 steps of 0.5 degrees reach 180; with both ends a cut holds 361 samples, hence the + 1
// wherever this count sizes or indexes one.
constexpr int kCutSteps = 360;
constexpr double kHPlanePhi = 0.0;     // the x-z plane
constexpr double kEPlanePhi = kPi / 2;  // the y-z plane

double to_db(double power_ratio) { return 10.0 * std::log10(power_ratio); }

// The cut of a plane phi from the intensities along it and at boresight.
std::vector<CutSample> cut_from(const std::vector<double>& angles_deg, const std::vector<double>& intensity,
                                double boresight) {
  std::vector<CutSample> cut;
  cut.reserve(angles_deg.size());
  // Dividing by boresight puts the first sample at 0 dB, the reference that the width search
  // starts from.
  for (size_t t = 0; t < angles_deg.size(); ++t) cut.push_back({angles_deg[t], to_db(intensity[t] / boresight)});
  return cut;
}

FullWaveBeamwidths beamwidths(const std::vector<CutSample>& cut) {
  constexpr double kHalfPowerDb = -3.0103;  // 10 log10(1/2)
  constexpr double kTenDb = -10.0;
  return {cut_full_width_deg(cut, kHalfPowerDb), cut_full_width_deg(cut, kTenDb)};
}

}  // namespace

ProbeRecord read_probe(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read the probe file " + file.string());
  ProbeRecord record;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '%') continue;
    std::istringstream fields(line);
    double time = 0.0;
    double value = 0.0;
    if (!(fields >> time >> value)) throw std::runtime_error("the probe file " + file.string() + " has a bad line");
    record.time_s.push_back(time);
    record.value.push_back(value);
  }
  // Two samples are the least that spectrum_at can work with, since it takes its time step from
  // the first pair.
  if (record.time_s.size() < 2) throw std::runtime_error("the probe file " + file.string() + " holds no samples");
  return record;
}

// Rectangle-rule Fourier integral with the e^(-j w t) kernel. The step between the first two
// samples is applied to the whole record, so the samples must be evenly spaced.
std::complex<double> spectrum_at(const ProbeRecord& record, double frequency_hz) {
  std::complex<double> sum{0.0, 0.0};
  for (size_t i = 0; i < record.time_s.size(); ++i) {
    sum += record.value[i] * std::polar(1.0, -2.0 * kPi * frequency_hz * record.time_s[i]);
  }
  return sum * (record.time_s[1] - record.time_s[0]);
}

double reflection_from_voltage_planes(const std::array<std::complex<double>, 3>& voltage) {
  const auto& [v1, v2, v3] = voltage;
  const std::complex<double> half_sum = (v1 + v3) / (2.0 * v2);  // cos(beta d)
  // x = cos(beta d) - j sin(beta d); the principal root keeps sin(beta d) > 0.
  const std::complex<double> x = half_sum - std::complex<double>(0.0, 1.0) * std::sqrt(1.0 - half_sum * half_sum);
  const std::complex<double> incident = (v2 - v1 / x) / (x - 1.0 / x);
  const double reflection = std::abs(v1 - incident) / std::abs(incident);
  // A zero v2, or x = 1 or -1 (planes a multiple of half a wavelength apart), divides by zero and
  // ends up here.
  if (!std::isfinite(reflection)) {
    throw std::runtime_error("the port's voltage planes cannot separate the incident wave from the reflected one");
  }
  return reflection;
}

// The first crossing outward from boresight counts, so later sidelobes are ignored; doubling it
// takes the beam as symmetric. Samples of -2.9 dB at 10 degrees and -3.1 dB at 10.5 put -3.0103 dB
// at a share of 0.55, a width of about 20.55 degrees.
std::optional<double> cut_full_width_deg(const std::vector<CutSample>& cut, double level_db) {
  for (size_t i = 1; i < cut.size() && cut[i - 1].angle_deg < kBoresightSpanDeg; ++i) {
    if (cut[i].relative_db <= level_db) {
      const CutSample& inside = cut[i - 1];
      const CutSample& outside = cut[i];
      const double share = (inside.relative_db - level_db) / (inside.relative_db - outside.relative_db);
      const double angle = inside.angle_deg + share * (outside.angle_deg - inside.angle_deg);
      // The last interval may begin inside the span and end beyond it, so the interpolated angle
      // needs its own check.
      if (angle > kBoresightSpanDeg) return std::nullopt;
      return 2.0 * angle;
    }
  }
  return std::nullopt;
}

std::vector<FieldPlane> read_box_faces(const std::filesystem::path& folder, const FieldDump& e, const FieldDump& h,
                                       const std::vector<BoxFace>& faces, size_t n, double frequency_hz,
                                       const Symmetry& symmetry) {
  std::vector<FieldPlane> planes;
  for (size_t f = 0; f < faces.size(); ++f) {
    // The index f ties each dump file to its face, so `faces` must be in the order in which the
    // dumps were numbered.
    planes.push_back(restored_at_mirrors(read_field_plane(folder / dump_file_name(e, f), folder / dump_file_name(h, f),
                                                          n, frequency_hz, faces[f].normal_axis, faces[f].outward),
                                         symmetry));
  }
  return planes;
}

FullWaveFrequency frequency_result(double frequency_ghz, const std::vector<FieldPlane>& faces,
                                   const Symmetry& symmetry, double accepted_w, double box_w, double reflection,
                                   int threads) {
  const FarFieldTransform transform(faces, symmetry, frequency_ghz * kHzPerGhz);
  const std::vector<WeightedDirection> sphere =
      sphere_quadrature(transform.wavenumber_per_m() * transform.source_radius_m(), symmetry);
  // One batch of directions: the sphere's nodes, then both cuts.
  std::vector<Direction> directions;
  directions.reserve(sphere.size() + 2 * (kCutSteps + 1));
  for (const WeightedDirection& node : sphere) directions.push_back(node.direction);
  std::vector<double> cut_angles_deg;
  for (int i = 0; i <= kCutSteps; ++i) cut_angles_deg.push_back(kCutStepDeg * i);
  // H-plane first, then E-plane: cut_values below finds the cuts by this order.
  for (const double phi : {kHPlanePhi, kEPlanePhi}) {
    for (const double angle : cut_angles_deg) directions.push_back({angle / kDegreesPerRadian, phi});
  }
  const std::vector<double> intensity = transform.intensities(directions, threads);

  double radiated = 0.0;
  for (size_t d = 0; d < sphere.size(); ++d) radiated += sphere[d].weight_sr * intensity[d];
  const auto cut_values = [&](size_t cut) {
    const auto first = intensity.begin() + static_cast<std::ptrdiff_t>(sphere.size() + cut * (kCutSteps + 1));
    return std::vector<double>(first, first + kCutSteps + 1);
  };
  const std::vector<double> h_values = cut_values(0);
  const std::vector<double> e_values = cut_values(1);
  // At theta = 0 both cuts look along the same direction, so one reference serves both.
  const double boresight = h_values.front();
  // The reference is the integrated far-field power, not accepted_w, so an error in the field's
  // absolute scale cancels out.
  const double directivity = 4.0 * kPi * boresight / radiated;
  const double mismatch = 1.0 - reflection * reflection;

  FullWaveFrequency result;
  result.frequency_ghz = frequency_ghz;
  // to_db expects a power ratio, hence the doubling: a reflection of 0.1 gives -20 dB.
  result.s11_db = 2.0 * to_db(reflection);  // 20 log10 of the magnitude
  result.directivity_dbi = to_db(directivity);
  result.realized_gain_dbi = to_db(directivity * mismatch);
  result.power = {accepted_w, radiated, box_w};
  result.h_cut = cut_from(cut_angles_deg, h_values, boresight);
  result.e_cut = cut_from(cut_angles_deg, e_values, boresight);
  result.e_plane = beamwidths(result.e_cut);
  result.h_plane = beamwidths(result.h_cut);
  return result;
}

}  // namespace kalven::simulation
