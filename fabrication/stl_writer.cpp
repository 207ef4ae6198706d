/*
 * Flattens an indexed mesh into fixed-size binary records, copying each triangle's corners out of
 * the shared vertex list. The count and the coordinates go through put_u32, which alone settles
 * their byte order.
 */
#include "fabrication/stl_writer.h"

#include <array>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "fabrication/vector_math.h"

namespace kalven::fabrication {
namespace {

constexpr std::size_t kHeaderBytes = 80;
constexpr std::string_view kHeaderText = "KALVEN pyramidal horn body, mm";

void put_u32(std::ostream& out, std::uint32_t value) {
  // Shifting takes the lowest byte first, so the file is little-endian whatever the host's own
  // order.
  const std::array<char, 4> bytes{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                                  static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
  out.write(bytes.data(), bytes.size());
}

void put_point(std::ostream& out, Point3 p) {
  for (const double coordinate : {p.x, p.y, p.z}) put_u32(out, std::bit_cast<std::uint32_t>(static_cast<float>(coordinate)));
}

}  // namespace

void write_binary_stl(std::ostream& out, const Mesh& mesh) {
  std::array<char, kHeaderBytes> header{};
  kHeaderText.copy(header.data(), header.size());
  out.write(header.data(), header.size());
  put_u32(out, static_cast<std::uint32_t>(mesh.triangles.size()));
  for (const auto& triangle : mesh.triangles) {
    const Point3 a = mesh.vertices[triangle[0]];
    const Point3 b = mesh.vertices[triangle[1]];
    const Point3 c = mesh.vertices[triangle[2]];
    // The corner order sets which way the normal points; unit divides by the cross product's
    // length, so a triangle needs a non-zero area.
    put_point(out, unit(cross(b - a, c - a)));
    put_point(out, a);
    put_point(out, b);
    put_point(out, c);
    // These two zero bytes bring the record to 12 x 4 + 2 = 50 bytes, the fixed stride of the
    // format.
    const std::array<char, 2> no_attributes{};
    out.write(no_attributes.data(), no_attributes.size());
  }
  if (!out) throw std::runtime_error("could not write the STL file");
}

}  // namespace kalven::fabrication
