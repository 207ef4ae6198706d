// Axis ticks on round numbers, and their labels.
#pragma once

#include <string>
#include <vector>

#include "figures/geometry.h"

namespace kalven::figures {

// The ticks of one axis: every multiple of `step` from range.min to range.max
// (both ends are ticks when the range comes from nice_scale or angle_scale);
// labels carry `decimals` digits after the point.
struct TickScale {
  Range range;
  double step = 1.0;
  int decimals = 0;

  std::vector<double> values() const;
};

enum class NiceRounding { nearest, up };

// The round number 1, 2, 5 or 10 times a power of ten nearest to x (or the
// smallest not below x), x > 0. Heckbert, "Nice numbers for graph labels",
// Graphics Gems (1990): nearest takes the thresholds 1.5, 3 and 7.
double nice_number(double x, NiceRounding rounding);

// Loose labelling (Heckbert, ibid.): about `target_ticks` ticks on a nice step
// and the range widened outwards to whole steps. A range of zero width is
// widened around its value first. Throws std::invalid_argument on a
// non-finite range or target_ticks < 2.
TickScale nice_scale(Range data, int target_ticks);

// Angles in degrees: the same loose labelling on the steps a protractor is read
// in, the divisors of 90 deg among 1, 2, 5, 10, 15, 30, 45 and 90 deg, taking
// the smallest step that gives at most `max_intervals` intervals.
TickScale angle_scale(Range data_deg, int max_intervals);

// Digits after the point that show every multiple of a 1, 2 or 5 x 10^n step exactly.
int decimals_for_step(double step);

// A tick value with the scale's decimals: a true minus sign (U+2212), and no
// "-0" for a value that rounds to zero.
std::string tick_label(double value, int decimals);

}  // namespace kalven::figures
