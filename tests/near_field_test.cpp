// The solver's field dumps read back, and the power flow through a guide's
// cross-section whose wall and symmetry lines the dumps damage.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <unistd.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "simulation/near_field.h"

namespace kalven::simulation {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kLightSpeed = 299792458.0;  // m/s
constexpr double kEta = 4e-7 * kPi * kLightSpeed;
constexpr Symmetry kQuarter{Mirror::magnetic_wall, Mirror::electric_wall};

// TE-10 travelling towards +z on a quarter of WR-90's cross-section, on the
// lines a coarse grid lays there (the first x line half a cell below the
// magnetic wall, the y lines closing in on the top wall): E_y = cos(pi x / a)
// V/m and H_x = -E_y / Z_TE, whose power in the whole guide is
// a b / (4 Z_TE) (R. E. Collin, Foundations for Microwave Engineering, 2nd
// ed., 1992, section 3.7).
struct Te10 {
  double a = 22.86e-3, b = 10.16e-3, frequency_hz = 10e9;
  double wave_impedance() const {
    const double k = 2.0 * kPi * frequency_hz / kLightSpeed;
    const double beta = std::sqrt(k * k - std::pow(kPi / a, 2));
    return kEta * k / beta;
  }
  double power() const { return a * b / (4.0 * wave_impedance()); }
};

FieldPlane te10_plane(const Te10& guide) {
  const double dx = guide.a / 2.0 / 7.5;
  FieldPlane plane{2, 1.0, {}, {}, {}};
  for (int i = 0; i <= 8; ++i) plane.lines_m[0].push_back(-dx / 2.0 + i * dx);
  plane.lines_m[1] = {0.0, 1.477e-3, 2.900e-3, 3.895e-3, 4.592e-3, guide.b / 2.0};
  plane.lines_m[2] = {-24.66e-3};
  for (int c = 0; c < 3; ++c) {
    plane.e[c].assign(plane.node_count(), 0.0);
    plane.h[c].assign(plane.node_count(), 0.0);
  }
  for (size_t j = 0; j < plane.lines_m[1].size(); ++j) {
    for (size_t i = 0; i < plane.lines_m[0].size(); ++i) {
      const double e = std::cos(kPi * plane.lines_m[0][i] / guide.a);
      plane.e[1][plane.index(i, j, 0)] = e;
      plane.h[0][plane.index(i, j, 0)] = -e / guide.wave_impedance();
    }
  }
  return plane;
}

// The damage the solver's interpolation to the nodes does (measured on its
// dumps of WR-90): zeros beyond the magnetic wall and for the tangential H on
// the electric wall y = 0; on the guide's top wall, the normal E at 0.29 and
// the tangential H at half their value.
FieldPlane as_dumped(FieldPlane plane) {
  const size_t top = plane.lines_m[1].size() - 1;
  for (size_t j = 0; j < plane.lines_m[1].size(); ++j) {
    for (size_t i = 0; i < plane.lines_m[0].size(); ++i) {
      const size_t n = plane.index(i, j, 0);
      if (i == 0) plane.e[1][n] = plane.h[0][n] = 0.0;
      if (j == 0) plane.h[0][n] = 0.0;
      if (j == top) {
        plane.e[1][n] *= 0.29;
        plane.h[0][n] *= 0.5;
      }
    }
  }
  return plane;
}

TEST(PowerFlow, ThroughAGuideWhoseWallLinesAreRestored) {
  for (const double frequency_hz : {8.5e9, 10e9, 12.5e9}) {
    SCOPED_TRACE(frequency_hz);
    const Te10 guide{.frequency_hz = frequency_hz};
    const FieldPlane dumped = as_dumped(te10_plane(guide));
    const WalledEnds walls{{false, false, false}, {true, true, false}};
    const FieldPlane restored = restored_at_walls(restored_at_mirrors(dumped, kQuarter), walls);
    // The trapezoidal rule on cos^2 with nodes a fifteenth of the width apart: within 0.1 %.
    EXPECT_NEAR(power_through(restored, kQuarter) / guide.power(), 1.0, 1e-3);
    // Left as dumped, the top wall's line loses some 4 %.
    EXPECT_LT(power_through(restored_at_mirrors(dumped, kQuarter), kQuarter) / guide.power(), 0.97);
    // The power flows the other way through a plane facing -z.
    FieldPlane facing_back = restored;
    facing_back.outward = -1.0;
    EXPECT_NEAR(power_through(facing_back, kQuarter), -power_through(restored, kQuarter), 1e-30);
  }
}

TEST(NodeLengths, CoverTheLineAndReachBackToAMirror) {
  EXPECT_EQ(node_lengths({0.0, 1.0, 3.0}, false), (std::vector<double>{0.5, 1.5, 1.0}));
  EXPECT_EQ(node_lengths({0.5, 1.5, 2.5}, true), (std::vector<double>{1.0, 1.0, 0.5}));
  EXPECT_EQ(node_lengths({4.0}, false), std::vector<double>{1.0});  // a plane's own normal
}

// A dump written as the solver lays it out (written here with the HDF5
// library linked in): read back through the library the simulation opens at
// run time, every value in its place; another frequency, a mesh of another
// size or a missing part is named.
class DumpFiles : public testing::Test {
 protected:
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kalven-dump-" + std::to_string(getpid()));
  void SetUp() override { std::filesystem::create_directories(folder); }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // A plane normal to z, 3 x 2 nodes, component c at node (i, j) = scale (100 c + 10 j + i) (1 + j/2).
  void write_dump(const std::filesystem::path& path, double scale, float stored_frequency_hz, int x_count = 3) {
    const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    for (const char* group : {"/Mesh", "/FieldData", "/FieldData/FD"})
      H5Gclose(H5Gcreate2(file, group, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    const auto write = [&](const char* name, const std::vector<hsize_t>& dims, const std::vector<float>& values) {
      const hid_t space = H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
      const hid_t set = H5Dcreate2(file, name, H5T_NATIVE_FLOAT, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
      H5Dwrite(set, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
      H5Dclose(set);
      H5Sclose(space);
      return name;
    };
    write("/Mesh/x", {3}, {0.0f, 1e-3f, 2e-3f});
    write("/Mesh/y", {2}, {0.0f, 1e-3f});
    write("/Mesh/z", {1}, {5e-3f});
    std::vector<float> real, imag;
    for (int c = 0; c < 3; ++c) {
      for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < x_count; ++i) {
          real.push_back(static_cast<float>(scale * (100 * c + 10 * j + i)));
          imag.push_back(static_cast<float>(scale * (100 * c + 10 * j + i) * 0.5 * j));
        }
      }
    }
    const std::vector<hsize_t> dims = {3, 1, 2, static_cast<hsize_t>(x_count)};
    for (const auto& [name, values] : {std::pair{"/FieldData/FD/f0_real", &real}, std::pair{"/FieldData/FD/f0_imag", &imag}}) {
      write(name, dims, *values);
      const hid_t set = H5Dopen2(file, name, H5P_DEFAULT);
      const hsize_t one = 1;
      const hid_t space = H5Screate_simple(1, &one, nullptr);
      const hid_t attribute = H5Acreate2(set, "frequency", H5T_NATIVE_FLOAT, space, H5P_DEFAULT, H5P_DEFAULT);
      H5Awrite(attribute, H5T_NATIVE_FLOAT, &stored_frequency_hz);
      H5Aclose(attribute);
      H5Sclose(space);
      H5Dclose(set);
    }
    H5Fclose(file);
  }
};

TEST_F(DumpFiles, ReadBackAsTheSolverWroteThem) {
  write_dump(folder / "e.h5", 1.0, 12e9f);
  write_dump(folder / "h.h5", 1e-3, 12e9f);
  const FieldPlane plane = read_field_plane(folder / "e.h5", folder / "h.h5", 0, 12e9, 2, 1.0);
  ASSERT_EQ(plane.node_count(), 6u);
  EXPECT_FLOAT_EQ(static_cast<float>(plane.lines_m[0][2]), 2e-3f);
  EXPECT_FLOAT_EQ(static_cast<float>(plane.lines_m[2][0]), 5e-3f);
  EXPECT_EQ(plane.e[1][plane.index(2, 1, 0)], std::complex<double>(112.0, 56.0));
  EXPECT_NEAR(plane.h[2][plane.index(1, 0, 0)].real(), 0.201, 1e-6);
}

TEST_F(DumpFiles, RefuseWhatDoesNotMatch) {
  write_dump(folder / "e.h5", 1.0, 12e9f);
  write_dump(folder / "other-frequency.h5", 1.0, 13e9f);
  write_dump(folder / "other-mesh.h5", 1.0, 12e9f, 2);
  std::ofstream(folder / "text.h5") << "not HDF5\n";
  const auto message = [&](const std::string& h, int normal_axis = 2) {
    try {
      read_field_plane(folder / "e.h5", folder / h, 0, 12e9, normal_axis, 1.0);
    } catch (const std::runtime_error& error) {
      return std::string(error.what());
    }
    return std::string("no error");
  };
  EXPECT_NE(message("other-frequency.h5").find("another frequency"), std::string::npos);
  EXPECT_NE(message("other-mesh.h5").find("another size"), std::string::npos);
  EXPECT_NE(message("text.h5").find("cannot be opened"), std::string::npos);
  EXPECT_NE(message("missing.h5").find("cannot be opened"), std::string::npos);
  EXPECT_NE(message("e.h5", 0).find("not hold a plane normal"), std::string::npos);
}

}  // namespace
}  // namespace kalven::simulation
