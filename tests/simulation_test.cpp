// The full-wave model of a horn: its geometry read back from the XML the
// solver takes, the solver's failures as errors, an interrupted run, and a
// coarse run of a small horn against the aperture model.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/flare.h"
#include "analysis/gain_models.h"
#include "simulation/horn_simulation.h"
#include "simulation/openems_xml.h"
#include "simulation/source_model.h"

namespace kalven::simulation {
namespace {

// A small horn on WR-62 guide (15.80 x 7.90 mm) with a short throat section:
// kalven's 15 dB design for 16 GHz (default phase errors, E plane fixed),
// 2.7 x 1.8 wavelengths of aperture, some 1.5 10^5 cells at the coarse mesh.
constexpr fabrication::HornDimensions kSmallHorn{49.96, 34.00, 15.80, 7.90, 22.77, 5.0};
constexpr double kTestFrequencyGhz = 16.0;
constexpr double kLightSpeedMmPerNs = 299.792458;

// The same horn in the aperture model's terms: inches, the slant radii
// fitted to the axial length.
Horn small_horn_inches() {
  constexpr double kMmPerInch = 25.4;
  const auto inches = [](double mm) { return static_cast<float>(mm / kMmPerInch); };
  const float L = inches(kSmallHorn.axial_length_mm);
  return {inches(kSmallHorn.aperture_width_mm), inches(kSmallHorn.aperture_height_mm),
          fitted_slant_radius(L, inches(kSmallHorn.aperture_height_mm), inches(kSmallHorn.guide_height_mm)),
          fitted_slant_radius(L, inches(kSmallHorn.aperture_width_mm), inches(kSmallHorn.guide_width_mm))};
}

std::string model_xml(const HornModel& model) {
  std::ostringstream out;
  write_openems_xml(out, solver_model(model));
  return out.str();
}

std::vector<double> numbers_in(const std::string& text) {
  std::vector<double> values;
  std::istringstream in(text);
  std::string field;
  while (std::getline(in, field, ',')) values.push_back(std::stod(field));
  return values;
}

// The XML's elements read back with regular expressions: enough of a reader
// for the flat, machine-written file.
struct Corner {
  double x, y, z;
};

std::vector<std::vector<Corner>> polyhedra(const std::string& xml) {
  std::vector<std::vector<Corner>> solids;
  const std::regex solid(R"(<Polyhedron[^>]*>([\s\S]*?)</Polyhedron>)");
  const std::regex vertex(R"(<Vertex>([^<]*)</Vertex>)");
  for (auto s = std::sregex_iterator(xml.begin(), xml.end(), solid); s != std::sregex_iterator(); ++s) {
    std::vector<Corner> corners;
    const std::string body = (*s)[1];
    for (auto v = std::sregex_iterator(body.begin(), body.end(), vertex); v != std::sregex_iterator(); ++v) {
      const std::vector<double> xyz = numbers_in((*v)[1]);
      corners.push_back({xyz.at(0), xyz.at(1), xyz.at(2)});
    }
    solids.push_back(corners);
  }
  return solids;
}

struct XmlBox {
  Corner low, high;
};

// The boxes inside every element named `element` (with a Name attribute
// starting with `name`, when given), in the file's order.
std::vector<XmlBox> boxes_of(const std::string& xml, const std::string& element, const std::string& name = "") {
  const std::regex block("<" + element + (name.empty() ? R"((>| Name=))" : " Name=\"" + name) + R"([\s\S]*?</)" +
                         element + ">");
  const std::regex box(
      R"RE(<P1 X="([^"]*)" Y="([^"]*)" Z="([^"]*)"/>\s*<P2 X="([^"]*)" Y="([^"]*)" Z="([^"]*)"/>)RE");
  std::vector<XmlBox> boxes;
  for (auto e = std::sregex_iterator(xml.begin(), xml.end(), block); e != std::sregex_iterator(); ++e) {
    const std::string body = (*e)[0];
    for (auto b = std::sregex_iterator(body.begin(), body.end(), box); b != std::sregex_iterator(); ++b) {
      const auto& m = *b;
      boxes.push_back({{std::stod(m[1]), std::stod(m[2]), std::stod(m[3])},
                       {std::stod(m[4]), std::stod(m[5]), std::stod(m[6])}});
    }
  }
  return boxes;
}

std::vector<double> grid_lines(const std::string& xml, const std::string& axis) {
  std::smatch found;
  EXPECT_TRUE(std::regex_search(xml, found, std::regex("<" + axis + "Lines>([^<]*)</" + axis + "Lines>")));
  return numbers_in(found[1]);
}

std::string attribute(const std::string& xml, const std::string& element, const std::string& name) {
  std::smatch found;
  EXPECT_TRUE(std::regex_search(xml, found, std::regex("<" + element + "[^>]* " + name + "=\"([^\"]*)\"")));
  return found[1];
}

double largest_cell(const std::vector<double>& lines, double from, double to) {
  double largest = 0.0;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i - 1] >= from && lines[i] <= to) largest = std::max(largest, lines[i] - lines[i - 1]);
  }
  return largest;
}

TEST(SimulationModel, GeometryReadBackFromTheXmlIsTheHorns) {
  const HornModel model = horn_model(kSmallHorn, {kTestFrequencyGhz}, MeshLevel::coarse);
  const std::string xml = model_xml(model);
  const double a = kSmallHorn.guide_width_mm / 2.0, b = kSmallHorn.guide_height_mm / 2.0;
  const double A = kSmallHorn.aperture_width_mm / 2.0, B = kSmallHorn.aperture_height_mm / 2.0;
  const double L = kSmallHorn.axial_length_mm;

  // The flare: the inside faces run from the guide at the throat (z = 0) to
  // the aperture (z = L), one wall flaring in x (H plane), one in y (E plane).
  const std::vector<std::vector<Corner>> walls = polyhedra(xml);
  ASSERT_EQ(walls.size(), 2u);
  for (const std::vector<Corner>& wall : walls) {
    ASSERT_EQ(wall.size(), 8u);
    const bool h_plane = wall[0].y == 0.0;  // the H-plane wall stands on the plane y = 0
    for (const Corner& c : wall) {
      ASSERT_TRUE(c.z == 0.0 || c.z == L);
      const double inside = c.z == 0.0 ? (h_plane ? a : b) : (h_plane ? A : B);
      EXPECT_GE(h_plane ? c.x : c.y, inside - 1e-12);
    }
    const auto on_inside = [&](double z, double inside) {
      return std::count_if(wall.begin(), wall.end(),
                           [&](const Corner& c) { return c.z == z && (h_plane ? c.x : c.y) == inside; });
    };
    EXPECT_EQ(on_inside(0.0, h_plane ? a : b), 2);
    EXPECT_EQ(on_inside(L, h_plane ? A : B), 2);
  }

  // The straight guide: inside faces at x = a/2 and y = b/2 up to the throat.
  const std::vector<XmlBox> metal = boxes_of(xml, "Metal");
  ASSERT_EQ(metal.size(), 2u);
  EXPECT_DOUBLE_EQ(metal[0].low.x, a);
  EXPECT_DOUBLE_EQ(metal[1].low.y, b);
  for (const XmlBox& box : metal) EXPECT_DOUBLE_EQ(box.high.z, 0.0);

  // The port: the quarter of the guide's cross-section; its three voltage
  // planes equally spaced, on mesh lines, the first at least a guide
  // wavelength before the throat and the last at least half of one, a
  // quarter of a guide wavelength apart at the one frequency (the phase step
  // that best tells the incident wave from the reflected one); the
  // excitation behind them, all inside the straight guide.
  const double lambda = kLightSpeedMmPerNs / kTestFrequencyGhz;
  const double guide_lambda = lambda / std::sqrt(1.0 - std::pow(lambda / (4.0 * a), 2));
  const std::vector<XmlBox> probe = boxes_of(xml, "ProbeBox");
  const std::vector<XmlBox> excitation = boxes_of(xml, "Excitation");
  ASSERT_EQ(probe.size(), 3u);
  ASSERT_EQ(excitation.size(), 1u);
  std::vector<XmlBox> port_planes = probe;
  port_planes.push_back(excitation[0]);
  const std::vector<double> x = grid_lines(xml, "X"), y = grid_lines(xml, "Y"), z = grid_lines(xml, "Z");
  for (const XmlBox& plane : port_planes) {
    EXPECT_EQ(plane.low.x, 0.0);
    EXPECT_EQ(plane.low.y, 0.0);
    EXPECT_DOUBLE_EQ(plane.high.x, a);
    EXPECT_DOUBLE_EQ(plane.high.y, b);
    EXPECT_EQ(plane.low.z, plane.high.z);
    EXPECT_GT(plane.low.z, metal[0].low.z);
    EXPECT_NE(std::find(z.begin(), z.end(), plane.low.z), z.end()) << plane.low.z;
  }
  EXPECT_LE(probe[0].low.z, -guide_lambda);
  EXPECT_NEAR(probe[1].low.z - probe[0].low.z, guide_lambda / 4.0, 1e-9);
  EXPECT_NEAR(probe[2].low.z - probe[1].low.z, guide_lambda / 4.0, 1e-9);
  EXPECT_LE(probe[2].low.z, -guide_lambda / 2.0);
  EXPECT_LT(excitation[0].low.z, probe[0].low.z);

  // The box: the grid starts on the electric wall's plane y = 0, and half a
  // cell beyond the magnetic wall's plane x = 0, which the solver applies
  // half a cell inside (so the plane lies midway between the first two x
  // lines); it reaches a quarter wavelength plus the absorbing layer beyond
  // the aperture's rim; the near-field box lies between the horn and the
  // layer: three faces beyond the aperture's rim, and its back on the first
  // voltage plane, all of it but the guide and its walls, every edge on a
  // grid line (the solver widens a box to the lines around it).
  const MeshDensity density = mesh_density(MeshLevel::coarse);
  const double cell = lambda / density.cells_per_wavelength;
  EXPECT_LT(x[0], 0.0);
  EXPECT_DOUBLE_EQ(x[1], -x[0]);
  EXPECT_EQ(y.front(), 0.0);
  EXPECT_GE(x.back() - A, lambda / 4.0);
  EXPECT_GE(y.back() - B, lambda / 4.0);
  EXPECT_GE(z.back() - L, lambda / 4.0);
  EXPECT_LT(z.front(), excitation[0].low.z);
  const std::vector<XmlBox> faces = boxes_of(xml, "DumpBox", "nf2ff_E");
  ASSERT_EQ(faces.size(), 5u);
  const XmlBox& box_extent = faces[2];  // z max: the whole cross-section
  for (const XmlBox& face : faces) {
    for (const auto& [at, lines] : {std::pair{face.low.x, &x}, std::pair{face.high.x, &x}, std::pair{face.low.y, &y},
                                    std::pair{face.high.y, &y}, std::pair{face.low.z, &z}, std::pair{face.high.z, &z}}) {
      EXPECT_NE(std::find(lines->begin(), lines->end(), at), lines->end()) << at;
    }
  }
  for (size_t f = 0; f < 3; ++f) {
    EXPECT_GT(faces[f].high.x, A);
    EXPECT_GT(faces[f].high.y, B);
    EXPECT_GT(faces[f].high.z, L);
    EXPECT_LT(faces[f].high.x, x[x.size() - 1 - kAbsorbingLayerCells]);
    EXPECT_LT(faces[f].high.y, y[y.size() - 1 - kAbsorbingLayerCells]);
    EXPECT_LT(faces[f].high.z, z[z.size() - 1 - kAbsorbingLayerCells]);
  }
  const double guide_outer_x = metal[0].high.x;
  const double guide_outer_y = metal[1].high.y;
  for (size_t f = 3; f < 5; ++f) {
    EXPECT_EQ(faces[f].low.z, probe[0].low.z);
    EXPECT_EQ(faces[f].high.z, probe[0].low.z);
    EXPECT_EQ(faces[f].high.y, box_extent.high.y);
  }
  EXPECT_NEAR(faces[3].low.x, guide_outer_x, cell);  // beside the guide's H-plane wall
  EXPECT_EQ(faces[3].high.x, box_extent.high.x);
  EXPECT_EQ(faces[3].low.y, 0.0);
  EXPECT_EQ(faces[4].high.x, faces[3].low.x);  // above its E-plane wall, meeting the other without overlap
  EXPECT_NEAR(faces[4].low.y, guide_outer_y, cell);
  // The power plane: the guide's cross-section at the last voltage plane.
  for (const std::string dump : {"port_E", "port_H"}) {
    const std::vector<XmlBox> plane = boxes_of(xml, "DumpBox", dump);
    ASSERT_EQ(plane.size(), 1u);
    EXPECT_EQ(plane[0].low.z, probe[2].low.z);
    EXPECT_EQ(plane[0].high.z, probe[2].low.z);
    EXPECT_DOUBLE_EQ(plane[0].high.x, a);
    EXPECT_DOUBLE_EQ(plane[0].high.y, b);
  }
  // The mesh: the level's cells everywhere; across the E-plane wall a y line
  // at every z line of the flare, just inside the metal of the wall's inner
  // face (a node on the face itself would be metal or air by rounding).
  EXPECT_LE(largest_cell(x, x.front(), x.back()), cell * (1 + 1e-9));
  EXPECT_LE(largest_cell(z, z.front(), z.back()), cell * (1 + 1e-9));
  const double e_slope = (B - b) / L;
  int flare_lines = 0;
  for (const double at_z : z) {
    if (!(at_z > 0.0 && at_z <= L)) continue;
    ++flare_lines;
    const double face = b + e_slope * at_z;
    const auto above = std::upper_bound(y.begin(), y.end(), face);
    ASSERT_NE(above, y.end());
    EXPECT_GT(*above - face, 1e-9 * cell) << "z " << at_z;
    EXPECT_LT(*above - face, 1e-3 * cell) << "z " << at_z;
  }
  EXPECT_GE(flare_lines, static_cast<int>(L / cell));
  // The rim: the last z line of the flare lies just inside the walls' ends,
  // and the lines through the aperture's corners just inside the walls.
  EXPECT_LT(L - *std::prev(std::upper_bound(z.begin(), z.end(), L)), 1e-3 * cell);
  EXPECT_GT(L - *std::prev(std::upper_bound(z.begin(), z.end(), L)), 0.0);
  EXPECT_TRUE(std::none_of(x.begin(), x.end(), [&](double at) { return at == A; }));

  // TE-10's symmetry: E along y is tangential to x = 0 and even about it (a
  // magnetic wall), normal to y = 0 (an electric wall).
  EXPECT_EQ(attribute(xml, "BoundaryCond", "xmin"), "PMC");
  EXPECT_EQ(attribute(xml, "BoundaryCond", "ymin"), "PEC");
  for (const char* face : {"xmax", "ymax", "zmin", "zmax"}) EXPECT_EQ(attribute(xml, "BoundaryCond", face), "PML_8");
  EXPECT_EQ(std::stod(attribute(xml, "Excitation", "f0")), kTestFrequencyGhz * 1e9);
}

TEST(SimulationModel, TheExcitationReachesEveryFrequencyOfTheBand) {
  // A band's top frequency read 0.17 to 0.25 dB off a run at that frequency
  // alone while the Gaussian pulse's spectrum lay 9 dB down there; within
  // about 3 dB it agreed. openEMS' Gaussian is 20 dB down at f0 +- fc, so
  // its level at f is -20 ((f - f0) / fc)^2 dB. Its low side must also stay
  // clear of the guide's cutoff (15.80 mm wide: 9.49 GHz).
  const double cutoff_ghz = kLightSpeedMmPerNs / (2.0 * kSmallHorn.guide_width_mm);
  const std::vector<std::vector<double>> bands = {{16.0}, {14.0, 15.0, 16.0, 17.0, 18.0}, {12.5, 13.5}};
  for (const std::vector<double>& band : bands) {
    const std::string xml = model_xml(horn_model(kSmallHorn, band, MeshLevel::coarse));
    const double f0 = std::stod(attribute(xml, "Excitation", "f0")) / 1e9;
    const double fc = std::stod(attribute(xml, "Excitation", "fc")) / 1e9;
    for (const double f : band) EXPECT_GE(-20.0 * std::pow((f - f0) / fc, 2), -3.1) << f << " GHz of " << band.size();
    EXPECT_GE(f0 - fc, 1.05 * cutoff_ghz - 1e-9);
  }
}

TEST(SimulationResults, ProgressIsReadFromTheSolversLines) {
  const std::optional<SolverProgress> progress = parse_progress(
      "[@        8s] Timestep:         1218 || Speed:   24.8 MC/s (6.438e-03 s/TS) || Energy: ~1.04e-16 (-24.90dB)");
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->timestep, 1218);
  EXPECT_EQ(progress->elapsed_s, 8.0);
  EXPECT_EQ(progress->energy_db, -24.9);
  EXPECT_FALSE(parse_progress("Running FDTD engine... this may take a while... grab a cup of coffee?!?"));
  // 20 dB fallen in 10 s after the peak: 15 dB more to -40 dB takes 7.5 s.
  EXPECT_DOUBLE_EQ(*estimate_remaining_s({100, 5.0, -5.0}, {900, 15.0, -25.0}, -40.0), 7.5);
  EXPECT_FALSE(estimate_remaining_s({100, 5.0, 0.0}, {200, 6.0, -1.0}, -40.0));
}

// Standing waves written out here, V(z) = e^(-j beta z) + G e^(j (beta z +
// phase)) at three planes d apart: the reflection comes back whatever its
// size and phase, wherever the first plane lies and whatever the phase step
// beta d between 0 and a half turn (beta is not given: a mesh's dispersion
// makes it differ from the guide's). Voltages that hold no wave are refused.
TEST(SimulationResults, ThreeVoltagePlanesSeparateTheReflectedWave) {
  const std::complex<double> j(0.0, 1.0);
  for (const double reflection : {0.0, 0.003, 0.1, 0.5, 0.97}) {
    for (const double phase : {0.0, 1.0, 2.5, -2.0}) {
      for (const double step : {0.3, std::numbers::pi / 2, 2.8}) {
        for (const double first : {0.0, 0.7, -3.0}) {
          std::array<std::complex<double>, 3> voltage;
          for (size_t n = 0; n < 3; ++n) {
            const double beta_z = first + static_cast<double>(n) * step;
            voltage[n] = 2.5 * (std::exp(-j * beta_z) + reflection * std::exp(j * (beta_z + phase)));
          }
          EXPECT_NEAR(reflection_from_voltage_planes(voltage), reflection, 1e-9)
              << "phase " << phase << ", step " << step << ", first plane " << first;
        }
      }
    }
  }
  EXPECT_THROW(reflection_from_voltage_planes({0.0, 0.0, 0.0}), std::runtime_error);
  EXPECT_THROW(reflection_from_voltage_planes({1.0, 1.0, 1.0}), std::runtime_error);  // a phase step of 0
}

// A cut sampled every degree from cos^n(theta), whose level falls to L dB at
// theta = arccos(10^(L / (10 n))): the widths found by interpolating between
// samples against that closed form. Near boresight the level in dB is about
// quadratic in the angle, and a straight line between samples a degree apart
// misses the crossing by about a hundredth of a degree on each side: 0.05
// degree of full width holds it.
TEST(SimulationResults, BeamwidthsOfASampledCut) {
  constexpr double kPower = 40.0;  // cos^40: 3 dB at 15.1 degrees off boresight
  std::vector<CutSample> cut;
  for (int angle = 0; angle <= 180; ++angle) {
    const double c = std::cos(angle * std::numbers::pi / 180.0);
    cut.push_back({static_cast<double>(angle), c > 0.0 ? 10.0 * kPower * std::log10(c) : -300.0});
  }
  for (const double level : {-3.0103, -10.0}) {
    const double exact = 2.0 * std::acos(std::pow(10.0, level / (10.0 * kPower))) * 180.0 / std::numbers::pi;
    EXPECT_NEAR(*cut_full_width_deg(cut, level), exact, 0.05) << level;
  }
  EXPECT_FALSE(cut_full_width_deg({{0.0, 0.0}, {90.0, -1.0}, {180.0, -20.0}}, -10.0));  // not within 90 degrees
}

SimulationRequest small_request(MeshLevel level) {
  SimulationRequest request;
  request.frequencies_ghz = {kTestFrequencyGhz};
  request.level = level;
  return request;
}

TEST(SimulationRun, AMissingSolverIsAnError) {
  SimulationRequest named = small_request(MeshLevel::coarse);
  named.run.openems_program = "/nonexistent/openEMS";
  EXPECT_THROW(simulate(kSmallHorn, named, [](const RunProgress&) {}), SolverMissing);

  // Along a PATH that does not hold it.
  const std::string saved = std::getenv("PATH");
  const std::filesystem::path empty = std::filesystem::path(::testing::TempDir()) / "empty-path";
  std::filesystem::create_directories(empty);
  setenv("PATH", empty.c_str(), 1);
  try {
    simulate(kSmallHorn, small_request(MeshLevel::coarse), [](const RunProgress&) {});
    ADD_FAILURE() << "no error without openEMS on PATH";
  } catch (const SolverMissing& error) {
    EXPECT_EQ(error.program, "openEMS");
  }
  setenv("PATH", saved.c_str(), 1);
}

TEST(SimulationRun, AModelTooLargeForTheMemoryIsRefusedBeforeRunning) {
  SimulationRequest request = small_request(MeshLevel::fine);
  request.run.memory_limit_bytes = 1000;
  request.run.openems_program = "/nonexistent/openEMS";  // refused before the solver is looked for
  try {
    simulate(kSmallHorn, request, [](const RunProgress&) {});
    ADD_FAILURE() << "no error for a model larger than the memory";
  } catch (const MemoryTooLarge& error) {
    EXPECT_GT(error.needed_bytes, 1000);
    EXPECT_EQ(error.available_bytes, 1000);
  }
}

// Processes whose parent is this one.
int child_count() {
  int children = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the command may hold blanks, so read after the last ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state;
    int parent = 0;
    if (rest >> state >> parent && parent == getpid()) ++children;
  }
  return children;
}

TEST(SimulationRun, AnInterruptLeavesNoProcessAndNoFolder) {
  const std::filesystem::path tmp = std::filesystem::path(::testing::TempDir()) / "simulation-interrupt";
  std::filesystem::remove_all(tmp);
  std::filesystem::create_directories(tmp);
  const char* saved = std::getenv("TMPDIR");
  const std::string saved_tmpdir = saved != nullptr ? saved : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  bool solver_seen = false;
  try {
    // The first progress report comes from a running solver: interrupt it there, as Ctrl-C would.
    simulate(kSmallHorn, small_request(MeshLevel::normal), [&](const RunProgress&) {
      if (solver_seen) return;
      solver_seen = true;
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp), {}), 1);
      EXPECT_GE(child_count(), 1);
      kill(getpid(), SIGINT);
    });
    ADD_FAILURE() << "the run was not interrupted";
  } catch (const SolverInterrupted& error) {
    EXPECT_EQ(error.signal_number, SIGINT);
  }
  if (saved != nullptr) {
    setenv("TMPDIR", saved_tmpdir.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_TRUE(solver_seen);
  EXPECT_EQ(child_count(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  std::filesystem::remove_all(tmp);
}

// The TE-10 voltage of one of the solver's probe files at a frequency: a
// Fourier integral of its samples (time in s, voltage), written here apart
// from the library's.
std::complex<double> probe_voltage_at(const std::filesystem::path& file, double frequency_hz) {
  std::ifstream in(file);
  std::string line;
  std::vector<std::pair<double, double>> samples;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '%') continue;
    std::istringstream fields(line);
    double time = 0.0, voltage = 0.0;
    fields >> time >> voltage;
    samples.emplace_back(time, voltage);
  }
  EXPECT_GT(samples.size(), 100u) << file;
  std::complex<double> sum{0.0, 0.0};
  for (const auto& [time, voltage] : samples) {
    sum += voltage * std::polar(1.0, -2.0 * std::numbers::pi * frequency_hz * time);
  }
  return sum;
}

// The tolerance: the aperture model leaves out the currents on the outside
// of the walls and the higher modes the throat excites, so for horns of two
// to three wavelengths its gain stands a few tenths of a dB off a full-wave
// value (on this horn 0.25 dB at the coarse mesh; on the README's horn, at
// the normal mesh, up to 0.21 dB across 10 to 14 GHz, docs/accuracy.md); the
// coarse mesh's staircase on the sloped walls moves the full-wave value by
// up to 0.12 dB more (the README's horn at 12 GHz alone, coarse against
// normal). 0.5 dB holds both with room; a wrong wall type,
// port or transform puts the figures off by dBs (the two symmetry walls
// swapped give |S11| -2 dB and 11 dBi on this horn). The horn's short flare
// reflects more than a long one, but stays below -15 dB.
//
// The feed guide's TE-10 phase constant, from the voltages at its three
// planes (V1 + V3 = 2 cos(beta d) V2 whatever the reflection), is the
// analytic one of the guide's width within 1 %: the coarse mesh's dispersion
// accounts for 0.5 % here. A guide one cell narrower, as the quarter model
// was when the solver's magnetic wall stood half a cell inside the grid,
// reads 4 % low.
TEST(SimulationRun, ACoarseRunOfASmallHornAgreesWithTheApertureModel) {
  SimulationRequest request = small_request(MeshLevel::coarse);
  request.run.keep_folder = std::filesystem::temp_directory_path() / ("kalven-run-" + std::to_string(getpid()));
  SimulationResult result = simulate(kSmallHorn, request, [](const RunProgress&) {});
  ASSERT_EQ(result.frequencies.size(), 1u);
  const FullWaveFrequency& f = result.frequencies[0];
  EXPECT_NEAR(f.directivity_dbi, classical_aperture_response(kTestFrequencyGhz, small_horn_inches()).directivity_dbi,
              0.5);
  EXPECT_LT(f.s11_db, -15.0);
  EXPECT_LT(f.realized_gain_dbi, f.directivity_dbi);
  // The power the horn accepts from the guide leaves it as radiation.
  EXPECT_NEAR(f.power.ratio(), 1.0, 0.01);
  EXPECT_NEAR(f.power.box_w / f.power.radiated_w, 1.0, 0.01);

  const std::array<double, 3> planes =
      horn_model(kSmallHorn, request.frequencies_ghz, MeshLevel::coarse).voltage_planes_z_mm;
  std::array<std::complex<double>, 3> voltage;
  for (size_t i = 0; i < voltage.size(); ++i) {
    voltage[i] =
        probe_voltage_at(*request.run.keep_folder / ("port_ut" + std::to_string(i + 1)), kTestFrequencyGhz * 1e9);
  }
  const double cos_step = std::real((voltage[0] + voltage[2]) / (2.0 * voltage[1]));  // cos(beta d)
  const double measured = std::acos(cos_step) / (planes[1] - planes[0]);
  const double k = 2.0 * std::numbers::pi * kTestFrequencyGhz / kLightSpeedMmPerNs;
  const double analytic = std::sqrt(k * k - std::pow(std::numbers::pi / kSmallHorn.guide_width_mm, 2));
  EXPECT_NEAR(measured / analytic, 1.0, 0.01);
  std::filesystem::remove_all(*request.run.keep_folder);
}

// An open-ended WR-90 guide (a straight guide whose walls end at z = L) as
// the quarter model holds it, against the same guide modelled whole, on the
// mirrored grid, with no symmetry plane at all: the quarter's mirrors, the
// restoration of the fields on their planes and the transform's images must
// give what the whole guide radiates. The two runs differ only in how the
// symmetry is taken, so they agree far closer than either agrees with the
// mesh-converged value (within 0.0001 dB here; the fields lost on the plane
// y = 0 had made the difference 0.02 to 0.04 dB).
TEST(SimulationRun, AQuarterModelRadiatesAsTheWholeGuideDoes) {
  const fabrication::HornDimensions open_guide{22.86, 10.16, 22.86, 10.16, 15.0, 0.0};
  SimulationRequest request;
  request.frequencies_ghz = {10.0, 12.0};
  request.level = MeshLevel::coarse;
  request.run.threads = 2;
  const SimulationResult quarter = simulate(open_guide, request, [](const RunProgress&) {});
  request.extent = ModelExtent::whole;
  const SimulationResult whole = simulate(open_guide, request, [](const RunProgress&) {});
  EXPECT_GT(whole.cells, 3 * quarter.cells);
  for (size_t n = 0; n < request.frequencies_ghz.size(); ++n) {
    SCOPED_TRACE(request.frequencies_ghz[n]);
    const FullWaveFrequency& q = quarter.frequencies[n];
    const FullWaveFrequency& w = whole.frequencies[n];
    EXPECT_NEAR(q.directivity_dbi, w.directivity_dbi, 0.01);
    EXPECT_NEAR(q.s11_db, w.s11_db, 0.2);
    EXPECT_NEAR(q.power.ratio(), w.power.ratio(), 1e-3);
    // The open guide sends a fifth of its power backwards, some of it along
    // its outer walls, and the fields recorded next to metal are the
    // least accurate: its balance closes to 1.4 % at this mesh (0.9 % and
    // 0.4 % at the normal and fine ones), a horn's to 0.2 %.
    EXPECT_NEAR(q.power.ratio(), 1.0, 0.02);
    EXPECT_NEAR(*q.e_plane.at_3db_deg, *w.e_plane.at_3db_deg, 0.2);
    EXPECT_NEAR(*q.h_plane.at_3db_deg, *w.h_plane.at_3db_deg, 0.2);
  }
}

// The whole chain on sources of known radiation: a 4 x 3 array of short
// dipoles half a wavelength apart, in phase, in free space, run by the
// solver as a horn is (quarter model, near-field box, restoration at the
// mirrors, transform, sphere quadrature), against its directivity from the
// dipoles' mutual resistances (12.75 dBi at 12 GHz). At the normal mesh
// the chain gave it within 0.013 dB over 10 to 14 GHz on a 8 x 7 array (at
// the three levels within 0.014 dB, bench/full_wave_chain); 0.03 dB holds it
// here, and a lost strip on a symmetry plane, a wrong image sign or a coarse
// quadrature each moves it by more.
TEST(SimulationRun, AnArrayOfDipolesHasTheDirectivityOfItsClosedForm) {
  const DipoleArray array{2, 2, 12.5};
  RunSettings settings;
  settings.threads = 2;
  const std::vector<SourceResult> results =
      simulate_sources(array, {12.0}, mesh_density(MeshLevel::normal), settings, [](const RunProgress&) {});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_NEAR(results[0].exact_directivity_dbi, 12.75, 0.01);
  EXPECT_NEAR(results[0].directivity_dbi, results[0].exact_directivity_dbi, 0.03);
  EXPECT_NEAR(results[0].radiated_w / results[0].box_w, 1.0, 0.015);
}

}  // namespace
}  // namespace kalven::simulation
