#include "simulation/horn_simulation.h"

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "analysis/flare.h"
#include "analysis/horn_gain.h"
#include "analysis/radiation_pattern.h"
#include "core/decibels.h"

namespace kalven::simulation {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kHzPerGhz = 1e9;
constexpr int64_t kBytesPerKib = 1024;

// The model's folder: removed with everything in it when the run ends,
// however it ends, unless it is to be kept.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::optional<std::filesystem::path>& keep) : kept_(keep.has_value()) {
    if (keep) {
      std::filesystem::create_directories(*keep);
      path_ = *keep;
      return;
    }
    const char* tmpdir = std::getenv("TMPDIR");
    std::string pattern =
        (std::filesystem::path(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") / "kalven-simulate-XXXXXX")
            .string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a working folder in " + pattern);
    path_ = pattern;
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  ~WorkingFolder() {
    if (kept_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  bool kept_;
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& file, const std::function<void(std::ostream&)>& write) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  write(out);
  out.flush();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::filesystem::path program_path(const std::string& name) {
  const std::optional<std::filesystem::path> found = find_program(name);
  if (!found) throw SolverMissing(name);
  return *found;
}

std::vector<std::string> openems_arguments(int threads) {
  return {std::string(kModelFileName), "--engine=multithreaded", "--numThreads=" + std::to_string(threads)};
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Tracks the solver's reports from the energy's peak on for the estimate of the time left.
class ProgressTracker {
 public:
  ProgressTracker(double end_db, const std::function<void(const RunProgress&)>& on_progress)
      : end_db_(end_db), on_progress_(on_progress) {}
  void line(std::string_view text) {
    const std::optional<SolverProgress> progress = parse_progress(text);
    if (!progress) return;
    if (!since_ || progress->energy_db >= since_->energy_db) since_ = *progress;  // the peak so far
    on_progress_({RunProgress::Stage::solving, *progress, end_db_, estimate_remaining_s(*since_, *progress, end_db_)});
  }

 private:
  double end_db_;
  const std::function<void(const RunProgress&)>& on_progress_;
  std::optional<SolverProgress> since_;
};

std::string gigabytes(int64_t bytes) {
  std::ostringstream text;
  text.precision(2);
  text << std::fixed << static_cast<double>(bytes) / 1e9 << " GB";
  return text.str();
}

}  // namespace

MemoryTooLarge::MemoryTooLarge(int64_t needed, int64_t available)
    : std::runtime_error("the model needs about " + gigabytes(needed) + " of memory and " + gigabytes(available) +
                         " are available"),
      needed_bytes(needed),
      available_bytes(available) {}

Horn aperture_model_horn(const fabrication::HornDimensions& horn) {
  const float A = static_cast<float>(horn.aperture_width_mm / kMmPerInch);
  const float B = static_cast<float>(horn.aperture_height_mm / kMmPerInch);
  const float a = static_cast<float>(horn.guide_width_mm / kMmPerInch);
  const float b = static_cast<float>(horn.guide_height_mm / kMmPerInch);
  const float L = static_cast<float>(horn.axial_length_mm / kMmPerInch);
  return {A, B, fitted_slant_radius(L, B, b), fitted_slant_radius(L, A, a)};
}

ModelFigures aperture_model_figures(double frequency_ghz, const Horn& horn) {
  const float frequency = static_cast<float>(frequency_ghz);
  const PatternOptions with_obliquity{.obliquity = true};
  const auto widths = [&](PatternPlane plane) {
    const PatternBeamwidths found = pattern_beamwidths(frequency, horn, plane, with_obliquity);
    return FullWaveBeamwidths{found.at_3db_deg, found.at_10db_deg};
  };
  return {power_ratio_to_db(horn_gain(frequency, horn)), widths(PatternPlane::e), widths(PatternPlane::h)};
}

std::optional<int64_t> available_memory_bytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  int64_t kib = 0;
  std::string unit;
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return kib * kBytesPerKib;
  }
  return std::nullopt;
}

std::optional<double> estimate_remaining_s(const SolverProgress& since, const SolverProgress& latest, double end_db) {
  // The energy of a radiating horn falls about exponentially once the
  // pulse has passed: a straight line in dB against time.
  constexpr double kSmallestDecayDb = 3.0;
  const double fallen = since.energy_db - latest.energy_db;
  const double elapsed = latest.elapsed_s - since.elapsed_s;
  if (fallen < kSmallestDecayDb || !(elapsed > 0.0)) return std::nullopt;
  return std::max(0.0, (latest.energy_db - end_db) * elapsed / fallen);
}

namespace {

HornModel requested_model(const fabrication::HornDimensions& horn, const SimulationRequest& request) {
  return horn_model(horn, request.frequencies_ghz, request.level,
                    request.density.value_or(mesh_density(request.level)));
}

}  // namespace

SimulationResult simulate(const fabrication::HornDimensions& horn, const SimulationRequest& request,
                          const std::function<void(const RunProgress&)>& on_progress) {
  if (request.threads < 1) throw std::invalid_argument("the solver needs at least one thread");
  const HornModel model = requested_model(horn, request);
  const int64_t memory = estimated_memory_bytes(model);
  if (request.memory_limit_bytes > 0 && memory > request.memory_limit_bytes) {
    throw MemoryTooLarge(memory, request.memory_limit_bytes);
  }
  const std::filesystem::path openems = program_path(request.openems_program);
  const std::filesystem::path nf2ff = program_path(request.nf2ff_program);

  const WorkingFolder folder(request.keep_folder);
  write_file(folder.path() / kModelFileName, [&](std::ostream& out) { write_openems_xml(out, model); });
  write_file(folder.path() / kTransformFileName,
             [&](std::ostream& out) { write_nf2ff_xml(out, model, request.far_field_grid, request.threads); });

  SimulationResult result{request.level, cell_count(model), memory, 0.0, 0.0, {}};
  const auto solver_start = std::chrono::steady_clock::now();
  ProgressTracker tracker(model.end_energy_db, on_progress);
  run_solver(openems, openems_arguments(request.threads), folder.path(),
             [&](std::string_view line) { tracker.line(line); });
  result.solver_seconds = seconds_since(solver_start);

  const auto transform_start = std::chrono::steady_clock::now();
  on_progress({RunProgress::Stage::transforming, {}, model.end_energy_db, std::nullopt});
  run_solver(nf2ff, {std::string(kTransformFileName)}, folder.path(), [](std::string_view) {});
  std::vector<ProbeRecord> voltages;
  for (const std::string_view name : kVoltageProbeNames) voltages.push_back(read_probe(folder.path() / name));
  const FarField far_field = read_far_field(folder.path() / kFarFieldFileName);
  if (far_field.frequencies_hz.size() != model.frequencies_ghz.size()) {
    throw std::runtime_error("the far-field file holds other frequencies than the model's");
  }
  for (size_t n = 0; n < model.frequencies_ghz.size(); ++n) {
    const double frequency_ghz = model.frequencies_ghz[n];
    const double frequency_hz = frequency_ghz * kHzPerGhz;
    const double reflection = reflection_from_voltage_planes(
        {spectrum_at(voltages[0], frequency_hz), spectrum_at(voltages[1], frequency_hz),
         spectrum_at(voltages[2], frequency_hz)});
    result.frequencies.push_back(frequency_result(far_field, n, frequency_ghz, reflection));
  }
  result.transform_seconds = seconds_since(transform_start);
  return result;
}

std::vector<std::filesystem::path> export_model(const fabrication::HornDimensions& horn,
                                                const SimulationRequest& request,
                                                const std::filesystem::path& folder) {
  const HornModel model = requested_model(horn, request);
  std::filesystem::create_directories(folder);
  const std::filesystem::path xml = folder / kModelFileName;
  const std::filesystem::path transform = folder / kTransformFileName;
  const std::filesystem::path script = folder / "run.sh";
  const std::filesystem::path readme = folder / "README";
  write_file(xml, [&](std::ostream& out) { write_openems_xml(out, model); });
  write_file(transform, [&](std::ostream& out) { write_nf2ff_xml(out, model, request.far_field_grid, request.threads); });
  write_file(script, [&](std::ostream& out) {
    out << "#!/bin/sh\n"
        << "# Runs the horn's full-wave model in this folder: the FDTD solver, then the\n"
        << "# near-field to far-field transform (Debian package: openems).\n"
        << "set -e\n"
        << "cd \"$(dirname \"$0\")\"\n"
        << "openEMS";
    for (const std::string& argument : openems_arguments(request.threads)) out << ' ' << argument;
    out << "\nnf2ff " << kTransformFileName << '\n';
  });
  std::filesystem::permissions(script, std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                           std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  write_file(readme, [&](std::ostream& out) {
    out << "Full-wave model of a pyramidal horn for openEMS (written by kalven-kit simulate --export).\n\n"
        << "model.xml  the FDTD model: a quarter of the horn, lengths in mm. The plane y = 0 is an\n"
        << "           electric wall, x = 0 a magnetic wall: the grid starts half a cell below\n"
        << "           x = 0, because openEMS applies that wall half a cell inside the grid.\n"
        << "           Conducting walls (Metal 'walls'), a TE-10 excitation and the port's\n"
        << "           voltage probes at three equally spaced planes (port_ut1..3) in the straight\n"
        << "           guide, from which the incident and reflected waves follow, near-field dumps\n"
        << "           (nf2ff_E, nf2ff_H) at the band's frequencies, an 8-cell absorbing layer on\n"
        << "           the open faces.\n"
        << "nf2ff.xml  the far-field transform of the dumps, mirrored by the two symmetry planes,\n"
        << "           theta 0..180 and phi 0..90 degrees; it writes far_field.h5.\n"
        << "run.sh     runs both: sh run.sh (needs the Debian package openems).\n\n"
        << "Mesh: " << mesh_level_name(model.level) << ", " << model.lines_mm[0].size() << " x "
        << model.lines_mm[1].size() << " x " << model.lines_mm[2].size() << " lines, " << cell_count(model)
        << " cells, about " << gigabytes(estimated_memory_bytes(model)) << " of memory;\n"
        << model.density.cells_per_wavelength << " cells per wavelength at the highest frequency, "
        << model.density.wall_cells_per_wavelength << " across the sloped E-plane walls.\n"
        << "Throat plane at z = 0, aperture at z = " << horn.axial_length_mm << " mm, voltage planes at z = "
        << model.voltage_planes_z_mm[0] << ", " << model.voltage_planes_z_mm[1] << " and "
        << model.voltage_planes_z_mm[2] << " mm.\n";
  });
  return {xml, transform, script, readme};
}

}  // namespace kalven::simulation
