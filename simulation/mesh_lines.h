// Mesh lines of one axis of the rectilinear FDTD grid: every given coordinate
// is a line, and the cells between them follow a local size that may grow
// gradually away from a finely meshed region.
#pragma once

#include <vector>

namespace kalven::simulation {

// A stretch of an axis meshed at its own cell size, mm.
struct FineRegion {
  double from_mm;
  double to_mm;
  double cell_mm;
};

// The largest cell of an axis, the regions meshed finer, and how fast the
// cell may grow away from them: each cell at most `growth` times the last
// (1.3: the grading the FDTD literature keeps below 1.5 so that the change of
// cell reflects no noticeable wave).
struct AxisMeshing {
  double cell_mm;
  std::vector<FineRegion> fine_regions;
  double growth = 1.3;
};

// The cell size the meshing asks for at a coordinate, mm: the finest of the
// axis cell and of each fine region's cell grown geometrically with the
// distance from the region.
double local_cell_mm(const AxisMeshing& meshing, double at_mm);

// Lines from the smallest to the largest of `fixed_mm`, ascending. Every
// fixed coordinate is a line unless it lies within a third of the local cell
// of the line before it (the first and last always are). Between two fixed
// lines the cells follow local_cell_mm, shrunk evenly so the last ends on the
// next fixed line: no cell is larger than the meshing asks for.
std::vector<double> mesh_lines(std::vector<double> fixed_mm, const AxisMeshing& meshing);

}  // namespace kalven::simulation
