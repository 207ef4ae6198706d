// A horn checked full-wave: its model written for openEMS, the solver and
// the far-field transform run in a working folder, and the results read
// back per frequency. Also the model exported to run by hand.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/horn.h"
#include "fabrication/horn_dimensions.h"
#include "simulation/full_wave_results.h"
#include "simulation/horn_model.h"
#include "simulation/openems_xml.h"
#include "simulation/solver_process.h"

namespace kalven::simulation {

// The model would need more memory than the machine offers.
struct MemoryTooLarge : std::runtime_error {
  MemoryTooLarge(int64_t needed_bytes, int64_t available_bytes);
  int64_t needed_bytes;
  int64_t available_bytes;
};

struct SimulationRequest {
  std::vector<double> frequencies_ghz;  // ascending
  MeshLevel level = MeshLevel::normal;
  // Cells other than the level's, for studies of the mesh's convergence
  // beyond the three levels; the level's when empty.
  std::optional<MeshDensity> density;
  int threads = 1;
  std::string openems_program = "openEMS";  // looked up along PATH unless it holds a '/'
  std::string nf2ff_program = "nf2ff";
  // Run in this folder and leave the solver's files there; otherwise in a
  // fresh folder under the temporary directory, removed at the end.
  std::optional<std::filesystem::path> keep_folder;
  int64_t memory_limit_bytes = 0;  // refuse a model that needs more; 0: no limit
  FarFieldGrid far_field_grid;
};

// Where a run stands, for a progress line.
struct RunProgress {
  enum class Stage { solving, transforming } stage;
  SolverProgress solver;                    // while solving
  double end_energy_db;                     // the decay that ends the run
  std::optional<double> remaining_s;        // estimated time left of the solver
};

struct SimulationResult {
  MeshLevel level;
  int64_t cells;
  int64_t memory_bytes;      // estimated
  double solver_seconds;     // openEMS, wall clock
  double transform_seconds;  // nf2ff and the reading of results, wall clock
  std::vector<FullWaveFrequency> frequencies;
};

// The horn of the aperture model for the same walls, inches: the slant radii
// fitted to the axial length.
Horn aperture_model_horn(const fabrication::HornDimensions& horn);

// The aperture model's figures at a frequency (GHz), beside which the
// full-wave ones are shown: the on-axis gain (dBi) and the 3 and 10 dB
// beamwidths of the E- and H-plane cuts (degrees), the cuts taken with the
// obliquity factor, as a radiating aperture has it.
struct ModelFigures {
  double gain_dbi;
  FullWaveBeamwidths e_plane;
  FullWaveBeamwidths h_plane;
};

ModelFigures aperture_model_figures(double frequency_ghz, const Horn& horn);

// Memory the machine offers now, bytes (MemAvailable of /proc/meminfo), or
// nothing when it cannot be read.
std::optional<int64_t> available_memory_bytes();

// Time left until the energy reaches `end_db`, s, extrapolated in dB against
// time from a report after the energy's peak to the latest; nothing before
// the energy has fallen at a measurable rate.
std::optional<double> estimate_remaining_s(const SolverProgress& since, const SolverProgress& latest, double end_db);

// Runs the model of the horn. Throws std::invalid_argument for a horn or
// frequencies horn_model refuses, MemoryTooLarge before anything runs,
// SolverMissing, SolverFailed, SolverInterrupted (the working folder removed
// unless kept), and std::runtime_error when the results cannot be read.
SimulationResult simulate(const fabrication::HornDimensions& horn, const SimulationRequest& request,
                          const std::function<void(const RunProgress&)>& on_progress);

// Writes the model to `folder` (created when missing) without running it:
// model.xml and nf2ff.xml as simulate runs them, run.sh that runs both, and
// a README that says what the files hold. Returns the files written.
std::vector<std::filesystem::path> export_model(const fabrication::HornDimensions& horn,
                                                const SimulationRequest& request,
                                                const std::filesystem::path& folder);

// The model's file names in a working or export folder.
inline constexpr std::string_view kModelFileName = "model.xml";
inline constexpr std::string_view kTransformFileName = "nf2ff.xml";

}  // namespace kalven::simulation
