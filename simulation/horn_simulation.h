// A horn checked full-wave: its model run by openEMS, and the recorded
// fields reduced to the horn's figures per frequency (the port's reflection,
// the power balance, the far field by the model's own transform). Also the
// model exported to run by hand.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "fabrication/horn_dimensions.h"
#include "simulation/full_wave_results.h"
#include "simulation/horn_model.h"
#include "simulation/solver_run.h"

namespace kalven::simulation {

struct SimulationRequest {
  std::vector<double> frequencies_ghz;  // ascending
  MeshLevel level = MeshLevel::normal;
  // Cells other than the level's, for studies of the mesh beyond the three
  // levels; the level's when empty.
  std::optional<MeshDensity> density;
  ModelExtent extent = ModelExtent::quarter;
  ModelMargins margins;
  RunSettings run;
};

struct SimulationResult {
  MeshLevel level;
  MeshDensity density;
  int64_t cells;
  int64_t memory_bytes;      // estimated
  double solver_seconds;     // openEMS, wall clock
  int64_t timesteps;         // the solver's steps, as it last reported them
  double transform_seconds;  // the reading of the results and the far-field transform, wall clock
  std::vector<FullWaveFrequency> frequencies;
};

// The model a request asks for.
HornModel requested_model(const fabrication::HornDimensions& horn, const SimulationRequest& request);

// Runs the model of the horn. Throws std::invalid_argument for a horn or
// frequencies horn_model refuses, and what SolverRun throws; throws
// std::runtime_error when the results cannot be read.
SimulationResult simulate(const fabrication::HornDimensions& horn, const SimulationRequest& request,
                          const ProgressHandler& on_progress);

// A study of the mesh: the horn run on every level, coarsest first.
struct StudyResult {
  std::vector<SimulationResult> levels;
};

// Where one level of a study stands; the study's levels run side by side
// report from their own threads, one report at a time.
using StudyProgressHandler = std::function<void(MeshLevel, const RunProgress&)>;

// Runs the horn on the three levels (the request's own level and cells set
// aside). The coarse and normal levels run side by side on a thread each
// when the request has two threads or more and the memory holds both; the
// fine level then takes every thread. A kept folder holds a subfolder per
// level. Throws as simulate does; an interrupt stops every level.
StudyResult simulate_study(const fabrication::HornDimensions& horn, const SimulationRequest& request,
                           const StudyProgressHandler& on_progress);

// The figures of every frequency of a finished run of `model` from the
// solver's files in `folder`; `threads` share the far-field transform.
std::vector<FullWaveFrequency> horn_run_results(const HornModel& model, const std::filesystem::path& folder,
                                                int threads);

// Writes the model to `folder` (created when missing) without running it:
// model.xml as simulate runs it, nf2ff.xml for openEMS' own far-field
// transform, run.sh that runs both, and a README that says what the files
// hold. Returns the files written.
std::vector<std::filesystem::path> export_model(const fabrication::HornDimensions& horn,
                                                const SimulationRequest& request,
                                                const std::filesystem::path& folder);

inline constexpr std::string_view kTransformFileName = "nf2ff.xml";

}  // namespace kalven::simulation
