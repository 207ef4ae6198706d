#include "figures/geometry.h"

namespace kalven::figures {

// Liang-Barsky: the segment a + t (b - a), 0 <= t <= 1, is cut by each of the
// four half-planes of the rectangle; it meets the rectangle when the interval
// of t left over is not empty.
bool segment_meets_rect(Point a, Point b, const Rect& rect) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - rect.x, rect.right() - a.x, a.y - rect.y, rect.bottom() - a.y};
  double t_enter = 0.0;
  double t_leave = 1.0;
  for (int side = 0; side < 4; ++side) {
    if (p[side] == 0.0) {
      if (q[side] < 0.0) return false;  // parallel to this side and outside it
      continue;
    }
    const double t = q[side] / p[side];
    if (p[side] < 0.0)
      t_enter = std::max(t_enter, t);
    else
      t_leave = std::min(t_leave, t);
    if (t_enter > t_leave) return false;
  }
  return true;
}

}  // namespace kalven::figures
