/*
 * Runs a horn's full-wave model and reduces the solver's files to figures per frequency, or writes
 * the same model out for a run by hand. A request becomes a HornModel through requested_model and
 * then a solver model; a SolverRun provides a folder of results, which horn_run_results reads
 * back. That reading needs the HornModel the run was made from, because the dump order, the
 * frequency index and the symmetry all come from it. The mesh study repeats the whole path per
 * level, possibly with two levels at once sharing one progress handler.
 */
#include "simulation/horn_simulation.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

#include "simulation/openems_xml.h"

namespace kalven::simulation {

namespace {

constexpr double kHzPerGhz = 1e9;

// The guide's walls at the ends of its cross-section in the model: the far
// ends of a quarter's, both ends of the whole's.
WalledEnds guide_walls_of(const HornModel& model) {
  const bool whole = model.extent == ModelExtent::whole;
  // The first three flags are the low ends along x, y and z, the second three the high ends. In a
  // quarter the low x and y ends lie on the symmetry planes, where no metal stands. The section is
  // normal to z, so that axis has no wall at either end.
  return {{whole, whole, false}, {true, true, false}};
}

}  // namespace

std::vector<FullWaveFrequency> horn_run_results(const HornModel& model, const std::filesystem::path& folder,
                                                int threads) {
  // Built again for the names of its dumps, not to be run. Their order matters: 0 and 1 are E and
  // H on the near-field box, 2 and 3 are E and H on the guide's power plane. A change of order in
  // solver_model must be followed here.
  const SolverModel solver = solver_model(model);
  std::vector<ProbeRecord> voltages;
  // The records are read once, since the loop below takes a spectrum value from the same three at
  // every frequency.
  for (const std::string_view name : kVoltageProbeNames) voltages.push_back(read_probe(folder / name));
  const Symmetry symmetry = model_symmetry(model);
  std::vector<FullWaveFrequency> results;
  // The position n also picks the frequency inside the dumps, so these must hold the frequencies
  // in the model's order.
  for (size_t n = 0; n < model.frequencies_ghz.size(); ++n) {
    const double frequency_ghz = model.frequencies_ghz[n];
    const double frequency_hz = frequency_ghz * kHzPerGhz;
    const double reflection = reflection_from_voltage_planes(
        {spectrum_at(voltages[0], frequency_hz), spectrum_at(voltages[1], frequency_hz),
         spectrum_at(voltages[2], frequency_hz)});
    const std::vector<FieldPlane> faces = read_box_faces(folder, solver.dumps[0], solver.dumps[1],
                                                         model.near_field_faces, n, frequency_hz, symmetry);
    // Summed over the box's faces, to stand beside the power accepted through the guide in the
    // power balance.
    double box_w = 0.0;
    for (const FieldPlane& face : faces) box_w += power_through(face, symmetry);
    // Axis 2 is z, and the sign 1.0 counts flow towards the horn as positive. The fields are
    // completed at the mirrors first and then at the metal walls, before the power is integrated.
    const FieldPlane power_plane = restored_at_walls(
        restored_at_mirrors(read_field_plane(folder / dump_file_name(solver.dumps[2], 0),
                                             folder / dump_file_name(solver.dumps[3], 0), n, frequency_hz, 2, 1.0),
                            symmetry),
        guide_walls_of(model));
    results.push_back(
        frequency_result(frequency_ghz, faces, symmetry, power_through(power_plane, symmetry), box_w, reflection, threads));
  }
  return results;
}

HornModel requested_model(const fabrication::HornDimensions& horn, const SimulationRequest& request) {
  // Explicit cells replace the level's own, but the level is still passed on: a fine request with
  // its own density is meshed at that density and keeps the name fine.
  return horn_model(horn, request.frequencies_ghz, request.level,
                    request.density.value_or(mesh_density(request.level)), request.extent, request.margins);
}

SimulationResult simulate(const fabrication::HornDimensions& horn, const SimulationRequest& request,
                          const ProgressHandler& on_progress) {
  const HornModel model = requested_model(horn, request);
  // The solver's work is done by the time the constructor returns: its timings and files are used
  // straight after. The object stays in scope while its folder is read.
  const SolverRun run(solver_model(model), request.run, on_progress);
  const auto start = std::chrono::steady_clock::now();
  on_progress({RunProgress::Stage::transforming, {}, model.end_energy_db, std::nullopt});
  // The transform time and the frequencies are placeholders here, filled in below once the results
  // have been read.
  SimulationResult result{model.level,          model.density,     run.cells(), run.memory_bytes(),
                          run.solver_seconds(), run.timesteps(), 0.0,         {}};
  result.frequencies = horn_run_results(model, run.folder(), request.run.threads);
  result.transform_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

StudyResult simulate_study(const fabrication::HornDimensions& horn, const SimulationRequest& request,
                           const StudyProgressHandler& on_progress) {
  // Held around the caller's handler, so that it need not be thread-safe itself when two levels
  // report at once.
  std::mutex reporting;
  const auto level_request = [&](MeshLevel level, int threads) {
    SimulationRequest one = request;
    one.level = level;
    // Cells set by the request would otherwise override every level's, and the three runs would
    // use the same mesh.
    one.density.reset();
    one.run.threads = threads;
    if (request.run.keep_folder) one.run.keep_folder = *request.run.keep_folder / mesh_level_name(level);
    return one;
  };
  const auto run_level = [&](const SimulationRequest& one) {
    return simulate(horn, one, [&](const RunProgress& progress) {
      const std::lock_guard<std::mutex> lock(reporting);
      on_progress(one.level, progress);
    });
  };
  StudyResult study;
  // Sized before any thread starts: each run then assigns its own element, and the vector never
  // reallocates under the other.
  study.levels.resize(kMeshLevels.size());
  const SimulationRequest coarse = level_request(MeshLevel::coarse, 1);
  const SimulationRequest normal = level_request(MeshLevel::normal, 1);
  // Both models are built here just to estimate the memory of the two runs together.
  const int64_t both = estimated_memory_bytes(solver_model(requested_model(horn, coarse))) +
                       estimated_memory_bytes(solver_model(requested_model(horn, normal)));
  // A limit of zero or less counts as no limit. With two threads and estimates of 1 and 2 GB, a
  // limit of 4 GB runs the levels together and a limit of 2 GB runs them in turn.
  const bool side_by_side =
      request.run.threads >= 2 && (request.run.memory_limit_bytes <= 0 || both <= request.run.memory_limit_bytes);
  if (side_by_side) {
    // An exception leaving a thread's function would end the program, so it is carried over to the
    // calling thread. It is read only after the join, which makes a lock unnecessary.
    std::exception_ptr failure;
    std::thread beside([&] {
      try {
        study.levels[1] = run_level(normal);
      } catch (...) {
        failure = std::current_exception();
      }
    });
    try {
      study.levels[0] = run_level(coarse);
    } catch (...) {
      // Destroying a thread that is still joinable ends the program, so the normal level is waited
      // for even when the coarse one has failed. If both fail, the coarse level's exception is the
      // one thrown.
      beside.join();
      throw;
    }
    beside.join();
    if (failure) std::rethrow_exception(failure);
  } else {
    study.levels[0] = run_level(level_request(MeshLevel::coarse, request.run.threads));
    study.levels[1] = run_level(level_request(MeshLevel::normal, request.run.threads));
  }
  // Starts after both coarser levels have ended, so it shares neither memory nor threads with
  // them. A failure in either keeps it from starting.
  study.levels[2] = run_level(level_request(MeshLevel::fine, request.run.threads));
  return study;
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
  // One solver model serves both the XML and the README's cell count and memory, so the two agree.
  const SolverModel solver = solver_model(model);
  write_file(xml, [&](std::ostream& out) { write_openems_xml(out, solver); });
  write_file(transform, [&](std::ostream& out) { write_nf2ff_xml(out, model); });
  write_file(script, [&](std::ostream& out) {
    // The script stops at the first failing command, so the transform does not run on the dumps of
    // a failed solver run. It changes to its own folder first, because the file names in it are
    // relative.
    out << "#!/bin/sh\n"
        << "# Runs the horn's full-wave model in this folder: the FDTD solver, then the\n"
        << "# near-field to far-field transform (Debian package: openems).\n"
        << "set -e\n"
        << "cd \"$(dirname \"$0\")\"\n"
        << "openEMS";
    for (const std::string& argument : openems_arguments(request.run.threads)) out << ' ' << argument;
    out << "\nnf2ff " << kTransformFileName << '\n';
  });
  // Adds the execute bits to those the new file already has; replacing them would take away
  // reading and writing.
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
        << "           (nf2ff_E, nf2ff_H) at the band's frequencies, dumps of the guide's\n"
        << "           cross-section at the last voltage plane (port_E, port_H), whose power flow is\n"
        << "           the power the horn accepts, an 8-cell absorbing layer on the open faces.\n"
        << "nf2ff.xml  openEMS' own far-field transform of the dumps, mirrored by the two symmetry\n"
        << "           planes, theta 0..180 and phi 0..90 degrees by one degree; it writes\n"
        << "           far_field.h5. kalven-kit computes the far field with its own transform,\n"
        << "           which restores the fields on the plane y = 0 that the dumps leave out\n"
        << "           (their tangential H there is zero) and integrates the power over the\n"
        << "           whole sphere; nf2ff's directivity reads a few hundredths of a dB lower.\n"
        << "run.sh     runs both: sh run.sh (needs the Debian package openems).\n\n"
        << "Mesh: " << mesh_level_name(model.level) << ", " << model.lines_mm[0].size() << " x "
        << model.lines_mm[1].size() << " x " << model.lines_mm[2].size() << " lines, " << cell_count(solver)
        << " cells, about " << gigabytes(estimated_memory_bytes(solver)) << " of memory;\n"
        << model.density.cells_per_wavelength << " cells per wavelength at the highest frequency, "
        << model.density.wall_cells_per_wavelength << " across the sloped E-plane walls.\n"
        << "Throat plane at z = 0, aperture at z = " << horn.axial_length_mm << " mm, voltage planes at z = "
        << model.voltage_planes_z_mm[0] << ", " << model.voltage_planes_z_mm[1] << " and "
        << model.voltage_planes_z_mm[2] << " mm.\n";
  });
  return {xml, transform, script, readme};
}

}  // namespace kalven::simulation
