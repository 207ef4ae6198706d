#include "figures/placement.h"

#include <stdexcept>

namespace kalven::figures {

int Obstacles::hits(std::span<const Rect> boxes) const {
  int count = 0;
  for (const auto& box : boxes) {
    for (const auto& line : polylines_)
      for (std::size_t i = 1; i < line.size(); ++i)
        if (segment_meets_rect(line[i - 1], line[i], box)) ++count;
    for (const auto& other : boxes_)
      if (box.overlaps(other)) ++count;
  }
  return count;
}

std::size_t choose_place(std::span<const Placement> candidates, const Obstacles& obstacles) {
  if (candidates.empty()) throw std::invalid_argument("a label needs at least one candidate place");
  std::size_t best = 0;
  int fewest = obstacles.hits(candidates[0]);
  for (std::size_t i = 1; i < candidates.size() && fewest > 0; ++i) {
    const int hits = obstacles.hits(candidates[i]);
    if (hits < fewest) {
      best = i;
      fewest = hits;
    }
  }
  return best;
}

}  // namespace kalven::figures
