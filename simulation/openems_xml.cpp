#include "simulation/openems_xml.h"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace kalven::simulation {

namespace {

using fabrication::Point3;

constexpr double kHzPerGhz = 1e9;
constexpr double kMetresPerMm = 1e-3;  // the grid's drawing unit
constexpr int kMetalPriority = 10;     // walls win over the port planes they touch
constexpr double kFarFieldRadiusM = 1.0;

// Number in its shortest form that reads back to the same double.
std::string number(double value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string joined(const std::vector<double>& values, double scale = 1.0) {
  std::string text;
  for (const double value : values) {
    if (!text.empty()) text += ',';
    text += number(value * scale);
  }
  return text;
}

std::string point_attributes(const Point3& p) {
  return "X=\"" + number(p.x) + "\" Y=\"" + number(p.y) + "\" Z=\"" + number(p.z) + "\"";
}

constexpr std::string_view kPrimitiveIndent = "          ";

void write_box(std::ostream& out, const Box& box, int priority) {
  out << kPrimitiveIndent << "<Box Priority=\"" << priority << "\">\n"
      << kPrimitiveIndent << "  <P1 " << point_attributes(box.low) << "/>\n"
      << kPrimitiveIndent << "  <P2 " << point_attributes(box.high) << "/>\n"
      << kPrimitiveIndent << "</Box>\n";
}

// The eight corners 0-3 near (z low) and 4-7 far, and twelve triangles
// turning counter-clockwise seen from outside.
void write_hexahedron(std::ostream& out, const Hexahedron& solid) {
  constexpr std::array<std::array<int, 3>, 12> kTriangles{{
      {0, 2, 1}, {0, 3, 2},  // near face, seen from -z
      {4, 5, 6}, {4, 6, 7},  // far face, seen from +z
      {0, 1, 5}, {0, 5, 4},  // sides, each between corner i and i + 1
      {1, 2, 6}, {1, 6, 5},
      {2, 3, 7}, {2, 7, 6},
      {3, 0, 4}, {3, 4, 7},
  }};
  out << kPrimitiveIndent << "<Polyhedron Priority=\"" << kMetalPriority << "\">\n";
  for (const auto* corners : {&solid.near_corners, &solid.far_corners}) {
    for (const Point3& p : *corners) {
      out << kPrimitiveIndent << "  <Vertex>" << number(p.x) << ',' << number(p.y) << ',' << number(p.z)
          << "</Vertex>\n";
    }
  }
  for (const auto& t : kTriangles) {
    out << kPrimitiveIndent << "  <Face>" << t[0] << ',' << t[1] << ',' << t[2] << "</Face>\n";
  }
  out << kPrimitiveIndent << "</Polyhedron>\n";
}

std::string_view boundary_name(Boundary boundary) {
  switch (boundary) {
    case Boundary::electric_wall:
      return "PEC";
    case Boundary::magnetic_wall:
      return "PMC";
    case Boundary::absorbing:
      return "PML_8";
  }
  return "PEC";
}

// A vector of one axis with the other components zero, as XML attributes
// take it: "0,1,0", or with expressions X="0" Y="..." Z="0".
std::string unit_vector(int axis) { return axis == 0 ? "1,0,0" : axis == 1 ? "0,1,0" : "0,0,1"; }

std::string component_attributes(int axis, const std::string& value) {
  std::string attributes;
  for (int a = 0; a < 3; ++a) {
    attributes += std::string(a == 0 ? "X" : a == 1 ? " Y" : " Z") + "=\"" + (a == axis ? value : "0") + "\"";
  }
  return attributes;
}

// Excitation Type 0: a soft E-field source, Excite its direction, Weight its profile.
void write_source(std::ostream& out, const SoftSource& source, size_t index) {
  out << "      <Excitation Name=\"source" << index << "\" Number=\"0\" Type=\"0\" Excite=\""
      << unit_vector(source.axis) << "\">\n        <Primitives>\n";
  write_box(out, source.region, 0);
  out << "        </Primitives>\n"
      << "        <Weight " << component_attributes(source.axis, source.weight) << "/>\n"
      << "      </Excitation>\n";
}

// ProbeBox Type 10: the voltage integral over a plane weighted by the mode's
// E field (openEMS' mode matching), read from the probe's Attributes.
void write_probe(std::ostream& out, const ModeVoltageProbe& probe) {
  out << "      <ProbeBox Name=\"" << probe.name << "\" Type=\"10\" Weight=\"1\">\n"
      << "        <Attributes ModeFunctionX=\"0\" ModeFunctionY=\"" << probe.mode_function
      << "\" ModeFunctionZ=\"0\"/>\n"
      << "        <Primitives>\n";
  write_box(out, probe.plane, 0);
  out << "        </Primitives>\n      </ProbeBox>\n";
}

// DumpType 10 and 11: E and H in the frequency domain at FD_Samples;
// DumpMode 1: interpolated to the mesh's nodes, so each plane's samples lie
// on its own plane (the HDF5 file's mesh holds the plane's line alone along
// its normal); FileType 1: HDF5, one file per primitive.
void write_dump(std::ostream& out, const FieldDump& dump, const std::vector<double>& frequencies_ghz) {
  out << "      <DumpBox Name=\"" << dump.name << "\" DumpType=\"" << (dump.magnetic ? 11 : 10)
      << "\" DumpMode=\"1\" FileType=\"1\">\n        <Primitives>\n";
  for (const Box& plane : dump.planes) write_box(out, plane, 0);
  out << "        </Primitives>\n        <FD_Samples>" << joined(frequencies_ghz, kHzPerGhz)
      << "</FD_Samples>\n      </DumpBox>\n";
}

}  // namespace

void write_openems_xml(std::ostream& out, const SolverModel& model) {
  const double end_energy_ratio = std::pow(10.0, model.end_energy_db / 10.0);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<openEMS>\n"
      << "  <FDTD NumberOfTimesteps=\"" << model.maximum_timesteps << "\" endCriteria=\"" << number(end_energy_ratio)
      << "\" f_max=\"" << number(model.frequencies_ghz.back() * kHzPerGhz) << "\">\n"
      << "    <Excitation Type=\"0\" f0=\"" << number(model.pulse_centre_ghz * kHzPerGhz) << "\" fc=\""
      << number(model.pulse_half_width_ghz * kHzPerGhz) << "\"/>\n"
      << "    <BoundaryCond xmin=\"" << boundary_name(model.boundaries[0]) << "\" xmax=\""
      << boundary_name(model.boundaries[1]) << "\" ymin=\"" << boundary_name(model.boundaries[2]) << "\" ymax=\""
      << boundary_name(model.boundaries[3]) << "\" zmin=\"" << boundary_name(model.boundaries[4]) << "\" zmax=\""
      << boundary_name(model.boundaries[5]) << "\"/>\n"
      << "  </FDTD>\n"
      << "  <ContinuousStructure CoordSystem=\"0\">\n"
      << "    <Properties>\n";
  if (!model.metal_boxes.empty() || !model.metal_solids.empty()) {
    out << "      <Metal Name=\"walls\">\n        <Primitives>\n";
    for (const Box& wall : model.metal_boxes) write_box(out, wall, kMetalPriority);
    for (const Hexahedron& wall : model.metal_solids) write_hexahedron(out, wall);
    out << "        </Primitives>\n      </Metal>\n";
  }
  for (size_t i = 0; i < model.sources.size(); ++i) write_source(out, model.sources[i], i);
  for (const ModeVoltageProbe& probe : model.probes) write_probe(out, probe);
  for (const FieldDump& dump : model.dumps) write_dump(out, dump, model.frequencies_ghz);
  out << "    </Properties>\n"
      << "    <RectilinearGrid DeltaUnit=\"" << number(kMetresPerMm) << "\" CoordSystem=\"0\">\n"
      << "      <XLines>" << joined(model.lines_mm[0]) << "</XLines>\n"
      << "      <YLines>" << joined(model.lines_mm[1]) << "</YLines>\n"
      << "      <ZLines>" << joined(model.lines_mm[2]) << "</ZLines>\n"
      << "    </RectilinearGrid>\n"
      << "  </ContinuousStructure>\n"
      << "</openEMS>\n";
}

void write_nf2ff_xml(std::ostream& out, const HornModel& model) {
  constexpr int kCutSteps = 180;  // one degree
  constexpr int kPhiSteps = 90;
  std::vector<double> theta;
  for (int i = 0; i <= kCutSteps; ++i) theta.push_back(std::numbers::pi * i / kCutSteps);
  std::vector<double> phi;
  for (int i = 0; i <= kPhiSteps; ++i) phi.push_back(std::numbers::pi / 2.0 * i / kPhiSteps);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<nf2ff Outfile=\"far_field.h5\" freq=\"" << joined(model.frequencies_ghz, kHzPerGhz)
      << "\" NumThreads=\"1\" Radius=\"" << number(kFarFieldRadiusM) << "\" Verbose=\"0\">\n"
      << "  <theta>" << joined(theta) << "</theta>\n"
      << "  <phi>" << joined(phi) << "</phi>\n";
  const FieldDump e{std::string(kNearFieldDumps.e), false, std::vector<Box>(model.near_field_faces.size())};
  const FieldDump h{std::string(kNearFieldDumps.h), true, e.planes};
  for (size_t face = 0; face < model.near_field_faces.size(); ++face) {
    out << "  <Planes E_Field=\"" << dump_file_name(e, face) << "\" H_Field=\"" << dump_file_name(h, face)
        << "\"/>\n";
  }
  // The symmetry planes at x = 0 and y = 0 mirror the recorded faces.
  const std::array<std::string_view, 2> kMirrorAxes{"0", "1"};
  for (size_t axis = 0; axis < kMirrorAxes.size(); ++axis) {
    if (model.boundaries[2 * axis] == Boundary::absorbing) continue;
    out << "  <Mirror Type=\"" << boundary_name(model.boundaries[2 * axis]) << "\" Dir=\"" << kMirrorAxes[axis]
        << "\" Pos=\"0\"/>\n";
  }
  out << "</nf2ff>\n";
}

}  // namespace kalven::simulation
