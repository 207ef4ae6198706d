/*
 * Scores candidate label places by what they touch and picks the lowest score.
 */
#include "figures/placement.h"

#include <stdexcept>

namespace kalven::figures {

// Counts touches, not obstacles: a curve with three segments meeting a box adds three.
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

namespace {

int self_overlaps(const Placement& boxes) {
  int count = 0;
  for (std::size_t i = 1; i < boxes.size(); ++i) count += boxes[i - 1].grown(1.0).overlaps(boxes[i].grown(1.0));
  return count;
}

}  // namespace

std::size_t choose_place(std::span<const Placement> candidates, const Obstacles& obstacles, int self_overlap_hits) {
  if (candidates.empty()) throw std::invalid_argument("a label needs at least one candidate place");
  const auto score = [&](const Placement& boxes) {
    return obstacles.hits(boxes) + (self_overlap_hits > 0 ? self_overlap_hits * self_overlaps(boxes) : 0);
  };
  std::size_t best = 0;
  int fewest = score(candidates[0]);
  // A score of zero cannot be beaten, so the search stops there. The strict comparison below keeps
  // the earlier of two equal places.
  for (std::size_t i = 1; i < candidates.size() && fewest > 0; ++i) {
    const int hits = score(candidates[i]);
    if (hits < fewest) {
      best = i;
      fewest = hits;
    }
  }
  return best;
}

}  // namespace kalven::figures
