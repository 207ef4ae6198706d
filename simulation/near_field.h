// The fields the solver records on planes, in the frequency domain: the
// faces of the near-field box, which the far-field transform takes, and a
// cross-section of the feed guide, whose power flow is the power the horn
// accepts. Lengths in metres, fields in V/m and A/m (phasors of e^(j w t), as
// the solver's discrete Fourier transform gives them).
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <filesystem>
#include <vector>

namespace kalven::simulation {

// A wall on one of the planes x = 0 and y = 0 of a symmetric model, or none.
enum class Mirror { none, electric_wall, magnetic_wall };

// The model's planes of symmetry: a quarter model of the horn has a magnetic
// wall on x = 0 and an electric wall on y = 0 (TE-10's field is even about
// both planes); a model of the whole horn has neither.
struct Symmetry {
  Mirror x0 = Mirror::none;
  Mirror y0 = Mirror::none;
};

// How many copies of the model the mirrors make of it: 1, 2 or 4.
int mirror_copies(const Symmetry& symmetry);

// E and H at the nodes of a rectangular piece of a plane normal to one axis.
struct FieldPlane {
  int normal_axis;  // 0 x, 1 y, 2 z
  double outward;   // +1 or -1: the sense of the normal along which power counts as out
  // Node coordinates along x, y and z, ascending; the normal's holds one.
  std::array<std::vector<double>, 3> lines_m;
  // Components x, y and z; node (i, j, k) of the lines at index (k ny + j) nx + i.
  std::array<std::vector<std::complex<double>>, 3> e;
  std::array<std::vector<std::complex<double>>, 3> h;

  size_t index(size_t i, size_t j, size_t k) const {
    return (k * lines_m[1].size() + j) * lines_m[0].size() + i;
  }
  size_t node_count() const { return lines_m[0].size() * lines_m[1].size() * lines_m[2].size(); }
};

// One frequency of a plane from the solver's dumps of E and H in the
// frequency domain (DumpType 10 and 11, interpolated to the mesh's nodes,
// HDF5): /Mesh/x, y, z and /FieldData/FD/f<n>_real and _imag, stored
// component by z by y by x. Throws std::runtime_error when a file cannot be
// read, its parts do not match, the plane is not normal to `normal_axis` or
// the dump's frequency n is not `frequency_hz` (to single precision, as the
// solver stores it).
FieldPlane read_field_plane(const std::filesystem::path& e_file, const std::filesystem::path& h_file,
                            size_t frequency_index, double frequency_hz, int normal_axis, double outward);

// The plane's fields as the mirrored model's fields are, for the transform
// and the power flow. Nodes beyond a mirror (the solver's magnetic wall acts
// on the dual line half a cell inside its first line, so the quarter model's
// first x line lies half a cell beyond x = 0, and its dumps are zero there)
// are dropped. On a line that lies on a mirror, the components odd about it
// are zero and the even ones take the value their parity gives from the next
// two lines: the solver's interpolation to the nodes sets the tangential H on
// its electric-wall face to zero, where the true field is largest.
FieldPlane restored_at_mirrors(FieldPlane plane, const Symmetry& symmetry);

// The ends of a plane's in-plane axes that lie on conducting walls (the
// guide's cross-section ends on its walls).
struct WalledEnds {
  std::array<bool, 3> low{};
  std::array<bool, 3> high{};
};

// The plane's fields with the lines on conducting walls restored: the
// solver's interpolation to the nodes averages the field on a wall's line
// with the zero inside the metal (halving the tangential H and leaving a
// third of the normal E on WR-90's top wall), where the true fields are
// those of the wall's own mirror image: the tangential E and the normal H
// vanish, the normal E and the tangential H are even about the wall and take
// the value their parity gives from the next two lines.
FieldPlane restored_at_walls(FieldPlane plane, const WalledEnds& walls);

// The length each node of a line of nodes stands for: half way to its
// neighbours, the ends' half a cell; with `from_mirror`, the first node's
// reaches back to the mirror plane at 0 (the trapezoidal rule over the
// mirrored whole, whose mirrored first nodes then meet on the plane).
std::vector<double> node_lengths(const std::vector<double>& lines, bool from_mirror);

// Whether the plane's nodes along an in-plane axis start on or next to the
// mirror plane of that axis (the first line within a cell of it), so the
// first node's length reaches back to it.
bool starts_at_mirror(const FieldPlane& plane, int axis, const Symmetry& symmetry);

// Time-average power through a restored plane and its mirror images, W:
// 1/2 Re (E x H*) along the outward normal, node by node.
double power_through(const FieldPlane& plane, const Symmetry& symmetry);

}  // namespace kalven::simulation
