// Where a label may go: the first of several candidate places that covers no
// data and no other label.
#pragma once

#include <span>
#include <vector>

#include "figures/geometry.h"

namespace kalven::figures {

// What labels must keep clear of, in page coordinates (pt).
class Obstacles {
 public:
  void add_polyline(std::span<const Point> points) { polylines_.emplace_back(points.begin(), points.end()); }
  void add_box(const Rect& box) { boxes_.push_back(box); }

  // How many polyline segments and boxes the rectangles touch together.
  int hits(std::span<const Rect> boxes) const;

 private:
  std::vector<std::vector<Point>> polylines_;
  std::vector<Rect> boxes_;
};

// A candidate place is a set of boxes that go together (one box for a single
// label, several for a row of labels that move as one).
using Placement = std::vector<Rect>;

// Index of the first candidate that touches nothing; when every candidate
// touches something, the one that touches least (the earliest of equals).
// Each pair of neighbouring boxes of a candidate that overlap (grown by 1 pt)
// counts as `self_overlap_hits` touches: a row of labels that run into each
// other can be made to lose to any place where they stand apart.
// Candidates come in order of preference; there must be at least one.
std::size_t choose_place(std::span<const Placement> candidates, const Obstacles& obstacles,
                         int self_overlap_hits = 0);

}  // namespace kalven::figures
