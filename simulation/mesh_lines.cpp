#include "simulation/mesh_lines.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kalven::simulation {

namespace {

// A fixed coordinate closer than this share of the local cell to the line
// before it is dropped: a sliver cell would shrink the whole run's time step.
constexpr double kSmallestCellShare = 1.0 / 3.0;

double distance_to(const FineRegion& region, double at_mm) {
  if (at_mm < region.from_mm) return region.from_mm - at_mm;
  if (at_mm > region.to_mm) return at_mm - region.to_mm;
  return 0.0;
}

// Lines strictly after `from` up to and including `to`.
void fill_segment(double from, double to, const AxisMeshing& meshing, std::vector<double>& lines) {
  std::vector<double> marched;
  double at = from;
  while (at < to) {
    at += local_cell_mm(meshing, at);
    marched.push_back(at);
  }
  const double shrink = (to - from) / (marched.back() - from);
  for (size_t i = 0; i + 1 < marched.size(); ++i) lines.push_back(from + (marched[i] - from) * shrink);
  lines.push_back(to);
}

}  // namespace

double local_cell_mm(const AxisMeshing& meshing, double at_mm) {
  double cell = meshing.cell_mm;
  for (const FineRegion& region : meshing.fine_regions) {
    // Cells growing by a factor g from c reach a distance d after n cells
    // with c (g^n - 1) / (g - 1) = d, where the cell is c g^n = c + (g - 1) d.
    cell = std::min(cell, region.cell_mm + (meshing.growth - 1.0) * distance_to(region, at_mm));
  }
  return cell;
}

std::vector<double> mesh_lines(std::vector<double> fixed_mm, const AxisMeshing& meshing) {
  if (fixed_mm.size() < 2 || !(meshing.cell_mm > 0.0) || !(meshing.growth >= 1.0)) {
    throw std::invalid_argument("an axis needs two fixed lines, a positive cell and a growth of at least 1");
  }
  for (const FineRegion& region : meshing.fine_regions) {
    if (!(region.cell_mm > 0.0)) throw std::invalid_argument("a fine region needs a positive cell");
  }
  std::sort(fixed_mm.begin(), fixed_mm.end());
  const double last = fixed_mm.back();
  std::vector<double> lines{fixed_mm.front()};
  for (const double next : fixed_mm) {
    const double from = lines.back();
    const bool too_close = next - from < kSmallestCellShare * local_cell_mm(meshing, from);
    if (next == last && too_close && lines.size() > 1) {
      lines.pop_back();  // the last line always stays: move the one before it instead
      fill_segment(lines.back(), last, meshing, lines);
    } else if (!too_close) {
      fill_segment(from, next, meshing, lines);
    }
  }
  return lines;
}

}  // namespace kalven::simulation
