// Binary STL output of a mesh.
#pragma once

#include <ostream>

#include "fabrication/horn_mesh.h"

namespace kalven::fabrication {

// Writes the mesh as binary STL in mm: an 80-byte header, the triangle count
// and per triangle its unit normal (from the right-hand rule over its
// corners) and corners as little-endian 32-bit floats. Throws
// std::runtime_error when the stream fails.
void write_binary_stl(std::ostream& out, const Mesh& mesh);

}  // namespace kalven::fabrication
