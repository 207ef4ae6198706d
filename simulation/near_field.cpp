/*
 * Reads the solver's E and H dumps of one plane at one frequency, corrects the samples at mirrors
 * and conducting walls, and integrates the power that flows through the plane. Data passes by
 * value from step to step: read_field_plane checks and joins two dump files into a FieldPlane,
 * restored_at_mirrors and restored_at_walls return corrected copies, and power_through sums over
 * the nodes. Both restorations rest on even_about, which decides what vanishes at a wall, and on
 * restore_line, which rewrites one line of nodes. Power is summed after the mirror restoration,
 * since starts_at_mirror does not recognise a line beyond the mirror.
 */
#include "simulation/near_field.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "simulation/hdf5_file.h"

namespace kalven::simulation {

namespace {

constexpr int kAxes = 3;

// A node this close to a mirror plane, in metres, lies on it: the solver
// writes the plane's line as 0 exactly, and no mesh cell is near this small.
constexpr double kOnPlaneM = 1e-12;

// Symmetry has no mirror across z, so axis 2 gets Mirror::none; that value is static because the
// function returns a reference.
const Mirror& mirror_of(const Symmetry& symmetry, int axis) {
  static const Mirror kNone = Mirror::none;
  return axis == 0 ? symmetry.x0 : axis == 1 ? symmetry.y0 : kNone;
}

// Whether a component along `component_axis` of E (or of H) is even about
// the mirror across `mirror_axis`. An electric wall: E's normal component
// even and its tangential ones odd, H the other way round; a magnetic wall
// is the dual.
bool even_about(Mirror mirror, int mirror_axis, int component_axis, bool electric_field) {
  const bool normal = component_axis == mirror_axis;
  const bool electric_wall = mirror == Mirror::electric_wall;
  // Tangential H on an electric wall: normal is false and electric_wall == electric_field is
  // false, so the two agree and the component is even. Mirror::none would be treated as a magnetic
  // wall here, so callers exclude it first.
  return normal == (electric_wall == electric_field);
}

std::vector<std::complex<double>> plane_component(const std::vector<double>& real, const std::vector<double>& imag,
                                                  int component, size_t nodes) {
  std::vector<std::complex<double>> values(nodes);
  // Each component is one contiguous block of `nodes` values with x running fastest, the same
  // order as FieldPlane::index, so a block is taken over without reordering.
  for (size_t n = 0; n < nodes; ++n) values[n] = {real[component * nodes + n], imag[component * nodes + n]};
  return values;
}

// The field (E or H) of one dump file at one frequency, with its lines.
struct DumpedField {
  std::array<std::vector<double>, 3> lines_m;
  std::array<std::vector<std::complex<double>>, 3> components;
};

DumpedField read_dump(const std::filesystem::path& file, size_t frequency_index, double frequency_hz) {
  const Hdf5File h5(file);
  DumpedField field;
  std::vector<size_t> dims;
  const std::array<const char*, kAxes> mesh = {"/Mesh/x", "/Mesh/y", "/Mesh/z"};
  for (int axis = 0; axis < kAxes; ++axis) field.lines_m[axis] = h5.dataset(mesh[axis], dims);
  const std::string set = "/FieldData/FD/f" + std::to_string(frequency_index);
  // The solver keeps the frequency in single precision.
  const std::vector<double> stored = h5.attribute(set + "_real", "frequency");
  // The tolerance is relative: at 10 GHz it allows 10 kHz, well above single-precision rounding,
  // which is below 1 kHz there.
  if (std::abs(stored.front() - frequency_hz) > 1e-6 * frequency_hz) {
    throw std::runtime_error("the solver's file " + file.string() + " holds another frequency than " +
                             std::to_string(frequency_hz) + " Hz at index " + std::to_string(frequency_index));
  }
  // This read overwrites dims, which until now held the shape of a mesh line; the checks below
  // need the shape of the field set.
  const std::vector<double> real = h5.dataset(set + "_real", dims);
  const size_t nodes = field.lines_m[0].size() * field.lines_m[1].size() * field.lines_m[2].size();
  // Slowest index first: component, z, y, x. Both parts are checked against it before
  // plane_component, which indexes up to three times `nodes` values without a bounds check.
  const std::vector<size_t> expected = {3, field.lines_m[2].size(), field.lines_m[1].size(), field.lines_m[0].size()};
  if (dims != expected) throw std::runtime_error("the solver's file " + file.string() + " has fields of another size than its mesh");
  const std::vector<double> imag = h5.dataset(set + "_imag", dims);
  if (dims != expected) throw std::runtime_error("the solver's file " + file.string() + " has fields of another size than its mesh");
  for (int c = 0; c < kAxes; ++c) field.components[c] = plane_component(real, imag, c, nodes);
  return field;
}

// The plane without its first `first` lines of nodes along `axis`.
FieldPlane with_lines(const FieldPlane& plane, int axis, size_t first) {
  FieldPlane kept = plane;
  kept.lines_m[axis].erase(kept.lines_m[axis].begin(), kept.lines_m[axis].begin() + static_cast<std::ptrdiff_t>(first));
  for (int c = 0; c < kAxes; ++c) {
    // The lines were shortened above, so node_count already gives the reduced size.
    kept.e[c].assign(kept.node_count(), {});
    kept.h[c].assign(kept.node_count(), {});
  }
  const std::array<size_t, 3> offset = {axis == 0 ? first : 0, axis == 1 ? first : 0, axis == 2 ? first : 0};
  for (size_t k = 0; k < kept.lines_m[2].size(); ++k) {
    for (size_t j = 0; j < kept.lines_m[1].size(); ++j) {
      for (size_t i = 0; i < kept.lines_m[0].size(); ++i) {
        // Dropping lines changes the strides, so the source index comes from the old plane and the
        // target index from the new one; the same flat index would name different nodes.
        const size_t from = plane.index(i + offset[0], j + offset[1], k + offset[2]);
        for (int c = 0; c < kAxes; ++c) {
          kept.e[c][kept.index(i, j, k)] = plane.e[c][from];
          kept.h[c][kept.index(i, j, k)] = plane.h[c][from];
        }
      }
    }
  }
  return kept;
}

// Sets the nodes of the line at one end of `axis` (the first, or the last
// with `at_end`), which lies on a wall, by the wall's parity: an even
// function f(d) = f0 + f2 d^2 of the distance d from the wall through the
// next two lines.
void restore_line(FieldPlane& plane, int axis, bool at_end, Mirror wall) {
  const std::vector<double>& lines = plane.lines_m[axis];
  const size_t n = lines.size();
  if (n < 2) return;
  // Counts lines inward from the wall, so the same formulas serve both ends: with five lines, 0,
  // 1, 2 map to 4, 3, 2 at the high end.
  const auto line = [&](size_t from_wall) { return at_end ? n - 1 - from_wall : from_wall; };
  const auto distance = [&](size_t from_wall) { return std::abs(lines[line(from_wall)] - lines[line(0)]); };
  const bool extrapolate = n >= 3;
  // d1 and d2 are squared distances, the variable in which the even function is linear.
  const double d1 = distance(1) * distance(1);
  const double d2 = extrapolate ? distance(2) * distance(2) : 0.0;
  std::array<size_t, 3> counts = {plane.lines_m[0].size(), plane.lines_m[1].size(), plane.lines_m[2].size()};
  // The loops visit each wall node once; `node` replaces the index along `axis` with the line it
  // is asked for.
  counts[axis] = 1;
  const auto node = [&](size_t i, size_t j, size_t k, size_t from_wall) {
    std::array<size_t, 3> at = {i, j, k};
    at[axis] = line(from_wall);
    return plane.index(at[0], at[1], at[2]);
  };
  for (size_t k = 0; k < counts[2]; ++k) {
    for (size_t j = 0; j < counts[1]; ++j) {
      for (size_t i = 0; i < counts[0]; ++i) {
        for (int c = 0; c < kAxes; ++c) {
          for (const bool electric : {true, false}) {
            std::vector<std::complex<double>>& field = electric ? plane.e[c] : plane.h[c];
            std::complex<double>& on_wall = field[node(i, j, k, 0)];
            if (!even_about(wall, axis, c, electric)) {
              on_wall = 0.0;
            } else if (extrapolate) {
              // Eliminates f2 from the two samples. At distances 1 and 2 with values 11 and 14, d1
              // = 1 and d2 = 4 give (4 * 11 - 1 * 14) / 3 = 10, the wall value of 10 + d^2.
              on_wall = (d2 * field[node(i, j, k, 1)] - d1 * field[node(i, j, k, 2)]) / (d2 - d1);
            } else {
              // With a single line beside the wall the curvature is unknown, so the even function
              // is taken as constant.
              on_wall = field[node(i, j, k, 1)];
            }
          }
        }
      }
    }
  }
}

}  // namespace

int mirror_copies(const Symmetry& symmetry) {
  return (symmetry.x0 == Mirror::none ? 1 : 2) * (symmetry.y0 == Mirror::none ? 1 : 2);
}

FieldPlane read_field_plane(const std::filesystem::path& e_file, const std::filesystem::path& h_file,
                            size_t frequency_index, double frequency_hz, int normal_axis, double outward) {
  DumpedField e = read_dump(e_file, frequency_index, frequency_hz);
  DumpedField h = read_dump(h_file, frequency_index, frequency_hz);
  // The lines must agree exactly, since a single set of them goes into the result and serves both
  // fields; the check of the normal below then covers H as well.
  if (e.lines_m != h.lines_m) {
    throw std::runtime_error("the solver's files " + e_file.string() + " and " + h_file.string() +
                             " hold different meshes");
  }
  if (e.lines_m[normal_axis].size() != 1) {
    throw std::runtime_error("the solver's file " + e_file.string() + " does not hold a plane normal to axis " +
                             std::to_string(normal_axis));
  }
  return {normal_axis, outward, std::move(e.lines_m), std::move(e.components), std::move(h.components)};
}

FieldPlane restored_at_mirrors(FieldPlane plane, const Symmetry& symmetry) {
  for (int axis = 0; axis < 2; ++axis) {
    const Mirror mirror = mirror_of(symmetry, axis);
    if (mirror == Mirror::none || axis == plane.normal_axis) continue;
    const std::vector<double>& lines = plane.lines_m[axis];
    size_t first = 0;
    while (first < lines.size() && lines[first] < -kOnPlaneM) ++first;
    if (first == lines.size()) throw std::invalid_argument("a plane lies wholly beyond a mirror");
    if (first > 0) plane = with_lines(plane, axis, first);
    // Looks at the first line left after the drop. With lines at -0.5, 0.5 and 1.5 cells the plane
    // now starts at 0.5, where no node lies on the mirror and nothing needs restoring.
    if (std::abs(plane.lines_m[axis].front()) <= kOnPlaneM) restore_line(plane, axis, false, mirror);
  }
  return plane;
}

FieldPlane restored_at_walls(FieldPlane plane, const WalledEnds& walls) {
  // Axes are handled in turn, so a corner node on two walls is written twice; the later pass draws
  // on neighbours that the earlier one has already restored.
  for (int axis = 0; axis < kAxes; ++axis) {
    if (axis == plane.normal_axis) continue;
    if (walls.low[axis]) restore_line(plane, axis, false, Mirror::electric_wall);
    if (walls.high[axis]) restore_line(plane, axis, true, Mirror::electric_wall);
  }
  return plane;
}

std::vector<double> node_lengths(const std::vector<double>& lines, bool from_mirror) {
  const size_t n = lines.size();
  std::vector<double> lengths(n, 0.0);
  // A length of 1 makes the product of the three axes' lengths in power_through an area.
  if (n < 2) return std::vector<double>(n, 1.0);  // a plane's own normal: no length
  for (size_t i = 0; i < n; ++i) {
    const double low = i == 0 ? (from_mirror ? 0.0 : lines[0]) : (lines[i - 1] + lines[i]) / 2.0;
    const double high = i + 1 == n ? lines[n - 1] : (lines[i] + lines[i + 1]) / 2.0;
    lengths[i] = high - low;
  }
  return lengths;
}

bool starts_at_mirror(const FieldPlane& plane, int axis, const Symmetry& symmetry) {
  if (axis == plane.normal_axis || mirror_of(symmetry, axis) == Mirror::none) return false;
  const std::vector<double>& lines = plane.lines_m[axis];
  // Lines starting at 0.5, 1.5 qualify, since 0.5 is less than the first cell of 1; lines starting
  // at 3, 4 do not, and their first node keeps its half cell. A first line beyond the mirror is
  // refused too.
  return lines.size() >= 2 && lines[0] >= -kOnPlaneM && lines[0] < lines[1] - lines[0] + kOnPlaneM;
}

double power_through(const FieldPlane& plane, const Symmetry& symmetry) {
  std::array<std::vector<double>, 3> lengths;
  for (int axis = 0; axis < kAxes; ++axis) {
    lengths[axis] = node_lengths(plane.lines_m[axis], starts_at_mirror(plane, axis, symmetry));
  }
  const int n = plane.normal_axis;
  // The cyclic step keeps the sign right for each normal: for n = 1 it gives p = 2 and q = 0, so
  // the y component is E_z H_x - E_x H_z.
  const int p = (n + 1) % kAxes;  // (p, q, n) right-handed: (E x H)_n = E_p H_q - E_q H_p
  const int q = (n + 2) % kAxes;
  double power = 0.0;
  for (size_t k = 0; k < plane.lines_m[2].size(); ++k) {
    for (size_t j = 0; j < plane.lines_m[1].size(); ++j) {
      for (size_t i = 0; i < plane.lines_m[0].size(); ++i) {
        const size_t at = plane.index(i, j, k);
        const double flow =
            std::real(plane.e[p][at] * std::conj(plane.h[q][at]) - plane.e[q][at] * std::conj(plane.h[p][at]));
        power += flow * lengths[0][i] * lengths[1][j] * lengths[2][k];
      }
    }
  }
  // The factor 0.5 is the time average of peak-valued phasors. Each mirror image carries the same
  // power as the modelled part, so a quarter model's sum counts four times.
  return 0.5 * plane.outward * power * mirror_copies(symmetry);
}

}  // namespace kalven::simulation
