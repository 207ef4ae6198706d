#include "simulation/openems_xml.h"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace kalven::simulation {

namespace {

using fabrication::Point3;

constexpr double kHzPerGhz = 1e9;
constexpr double kMetresPerMm = 1e-3;        // the grid's drawing unit
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr int kMetalPriority = 10;  // walls win over the port planes they touch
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

void write_box(std::ostream& out, const Box& box, int priority, std::string_view indent) {
  out << indent << "<Box Priority=\"" << priority << "\">\n"
      << indent << "  <P1 " << point_attributes(box.low) << "/>\n"
      << indent << "  <P2 " << point_attributes(box.high) << "/>\n"
      << indent << "</Box>\n";
}

// The eight corners 0-3 near (z low) and 4-7 far, and twelve triangles
// turning counter-clockwise seen from outside.
void write_hexahedron(std::ostream& out, const Hexahedron& solid, std::string_view indent) {
  constexpr std::array<std::array<int, 3>, 12> kTriangles{{
      {0, 2, 1}, {0, 3, 2},  // near face, seen from -z
      {4, 5, 6}, {4, 6, 7},  // far face, seen from +z
      {0, 1, 5}, {0, 5, 4},  // sides, each between corner i and i + 1
      {1, 2, 6}, {1, 6, 5},
      {2, 3, 7}, {2, 7, 6},
      {3, 0, 4}, {3, 4, 7},
  }};
  out << indent << "<Polyhedron Priority=\"" << kMetalPriority << "\">\n";
  for (const auto* corners : {&solid.near_corners, &solid.far_corners}) {
    for (const Point3& p : *corners) {
      out << indent << "  <Vertex>" << number(p.x) << ',' << number(p.y) << ',' << number(p.z) << "</Vertex>\n";
    }
  }
  for (const auto& t : kTriangles) out << indent << "  <Face>" << t[0] << ',' << t[1] << ',' << t[2] << "</Face>\n";
  out << indent << "</Polyhedron>\n";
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

// The port's plane: the quarter of the guide's cross-section at z.
Box port_plane(const HornModel& model, double z) {
  return {{0.0, 0.0, z}, {model.horn.guide_width_mm / 2.0, model.horn.guide_height_mm / 2.0, z}};
}

// TE-10 across the guide's broad side with x from the centre: E along y, as a
// function of the grid's coordinates (mm). The excitation and the voltage
// integrals take it as their weight.
std::string te10_profile(const HornModel& model) {
  return "cos(" + number(std::numbers::pi / model.horn.guide_width_mm) + "*x)";
}

// The near-field box's faces that are recorded: x max, y max and z max.
std::array<Box, kNearFieldFaces> near_field_faces(const Box& box) {
  Box x_face = box;
  x_face.low.x = box.high.x;
  Box y_face = box;
  y_face.low.y = box.high.y;
  Box z_face = box;
  z_face.low.z = box.high.z;
  return {x_face, y_face, z_face};
}

void write_dump(std::ostream& out, const HornModel& model, std::string_view name, int dump_type) {
  // DumpType 10 and 11: E and H in the frequency domain at FD_Samples;
  // DumpMode 1: interpolated to the mesh's nodes, so each face's samples lie
  // on its own plane (the HDF5 file's mesh holds the face's line alone along
  // its normal); FileType 1: HDF5.
  out << "      <DumpBox Name=\"" << name << "\" DumpType=\"" << dump_type
      << "\" DumpMode=\"1\" FileType=\"1\">\n        <Primitives>\n";
  for (const Box& face : near_field_faces(model.near_field_box)) write_box(out, face, 0, "          ");
  out << "        </Primitives>\n        <FD_Samples>" << joined(model.frequencies_ghz, kHzPerGhz)
      << "</FD_Samples>\n      </DumpBox>\n";
}

// ProbeBox Type 10: the voltage integral over a plane of the guide weighted
// by the mode's E field (openEMS' mode matching), which openEMS reads from
// the probe's Attributes.
void write_voltage_probe(std::ostream& out, const HornModel& model, std::string_view name, double z,
                         const std::string& profile) {
  out << "      <ProbeBox Name=\"" << name << "\" Type=\"10\" Weight=\"1\">\n"
      << "        <Attributes ModeFunctionX=\"0\" ModeFunctionY=\"" << profile << "\" ModeFunctionZ=\"0\"/>\n"
      << "        <Primitives>\n";
  write_box(out, port_plane(model, z), 0, "          ");
  out << "        </Primitives>\n      </ProbeBox>\n";
}

}  // namespace

std::vector<double> theta_angles_deg(const FarFieldGrid& grid) {
  std::vector<double> angles;
  const int front = static_cast<int>(std::lround(90.0 / grid.front_step_deg));
  for (int i = 0; i <= front; ++i) angles.push_back(90.0 * i / front);
  const int back = static_cast<int>(std::lround(90.0 / grid.back_step_deg));
  for (int i = 1; i <= back; ++i) angles.push_back(90.0 + 90.0 * i / back);
  return angles;
}

std::vector<double> phi_angles_deg(const FarFieldGrid& grid) {
  std::vector<double> angles;
  const int steps = static_cast<int>(std::lround(90.0 / grid.phi_step_deg));
  for (int i = 0; i <= steps; ++i) angles.push_back(90.0 * i / steps);
  return angles;
}

void write_openems_xml(std::ostream& out, const HornModel& model) {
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
      << "    <Properties>\n"
      << "      <Metal Name=\"walls\">\n        <Primitives>\n";
  for (const Box& wall : model.guide_walls) write_box(out, wall, kMetalPriority, "          ");
  for (const Hexahedron& wall : model.flare_walls) write_hexahedron(out, wall, "          ");
  out << "        </Primitives>\n      </Metal>\n";

  const std::string profile = te10_profile(model);
  // Excitation Type 0: a soft E-field source, Excite the direction, Weight its profile.
  out << "      <Excitation Name=\"port_excite\" Number=\"0\" Type=\"0\" Excite=\"0,1,0\">\n"
      << "        <Primitives>\n";
  write_box(out, port_plane(model, model.excitation_z_mm), 0, "          ");
  out << "        </Primitives>\n"
      << "        <Weight X=\"0\" Y=\"" << profile << "\" Z=\"0\"/>\n"
      << "      </Excitation>\n";
  for (size_t i = 0; i < kVoltagePlanes; ++i) {
    write_voltage_probe(out, model, kVoltageProbeNames[i], model.voltage_planes_z_mm[i], profile);
  }
  write_dump(out, model, kNearFieldEName, 10);
  write_dump(out, model, kNearFieldHName, 11);
  out << "    </Properties>\n"
      << "    <RectilinearGrid DeltaUnit=\"" << number(kMetresPerMm) << "\" CoordSystem=\"0\">\n"
      << "      <XLines>" << joined(model.lines_mm[0]) << "</XLines>\n"
      << "      <YLines>" << joined(model.lines_mm[1]) << "</YLines>\n"
      << "      <ZLines>" << joined(model.lines_mm[2]) << "</ZLines>\n"
      << "    </RectilinearGrid>\n"
      << "  </ContinuousStructure>\n"
      << "</openEMS>\n";
}

void write_nf2ff_xml(std::ostream& out, const HornModel& model, const FarFieldGrid& grid, int threads) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<nf2ff Outfile=\"" << kFarFieldFileName << "\" freq=\"" << joined(model.frequencies_ghz, kHzPerGhz)
      << "\" NumThreads=\"" << threads << "\" Radius=\"" << number(kFarFieldRadiusM) << "\" Verbose=\"0\">\n"
      << "  <theta>" << joined(theta_angles_deg(grid), kRadiansPerDegree) << "</theta>\n"
      << "  <phi>" << joined(phi_angles_deg(grid), kRadiansPerDegree) << "</phi>\n";
  for (int face = 0; face < kNearFieldFaces; ++face) {
    out << "  <Planes E_Field=\"" << kNearFieldEName << '_' << face << ".h5\" H_Field=\"" << kNearFieldHName << '_'
        << face << ".h5\"/>\n";
  }
  // The symmetry planes at x = 0 and y = 0 mirror the recorded faces.
  const std::array<std::string_view, 2> kMirrorAxes{"0", "1"};
  for (size_t axis = 0; axis < kMirrorAxes.size(); ++axis) {
    out << "  <Mirror Type=\"" << boundary_name(model.boundaries[2 * axis]) << "\" Dir=\"" << kMirrorAxes[axis]
        << "\" Pos=\"0\"/>\n";
  }
  out << "</nf2ff>\n";
}

}  // namespace kalven::simulation
