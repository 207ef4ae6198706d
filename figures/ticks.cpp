#include "figures/ticks.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace kalven::figures {

namespace {

// Angle steps, deg, from fine to coarse: each divides 90 deg so that the
// principal directions 0, 90 and 180 deg are always ticks.
constexpr std::array<double, 8> kAngleStepsDeg = {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 45.0, 90.0};

void require_finite(Range data) {
  if (!std::isfinite(data.min) || !std::isfinite(data.max) || data.min > data.max)
    throw std::invalid_argument("axis range must be finite and ordered");
}

// A range of zero width becomes one of +/-10 % around its value (+/-1 around 0).
Range widened_if_empty(Range data) {
  if (data.span() > 0.0) return data;
  const double half = data.min == 0.0 ? 1.0 : std::abs(data.min) * 0.1;
  return {data.min - half, data.max + half};
}

// The range widened outwards to whole multiples of step.
Range whole_steps(Range data, double step) {
  return {std::floor(data.min / step + 1e-9) * step, std::ceil(data.max / step - 1e-9) * step};
}

}  // namespace

std::vector<double> TickScale::values() const {
  // Whole multiples, counted in integers so that no error builds up along the axis.
  const auto first = static_cast<long>(std::ceil(range.min / step - 1e-9));
  const auto last = static_cast<long>(std::floor(range.max / step + 1e-9));
  std::vector<double> ticks;
  for (long i = first; i <= last; ++i) ticks.push_back(static_cast<double>(i) * step);
  return ticks;
}

double nice_number(double x, NiceRounding rounding) {
  const double exponent = std::floor(std::log10(x));
  const double power = std::pow(10.0, exponent);
  const double fraction = x / power;  // in [1, 10)
  double nice_fraction = 10.0;
  if (rounding == NiceRounding::nearest) {
    if (fraction < 1.5)
      nice_fraction = 1.0;
    else if (fraction < 3.0)
      nice_fraction = 2.0;
    else if (fraction < 7.0)
      nice_fraction = 5.0;
  } else {
    if (fraction <= 1.0)
      nice_fraction = 1.0;
    else if (fraction <= 2.0)
      nice_fraction = 2.0;
    else if (fraction <= 5.0)
      nice_fraction = 5.0;
  }
  return nice_fraction * power;
}

TickScale nice_scale(Range data, int target_ticks) {
  require_finite(data);
  if (target_ticks < 2) throw std::invalid_argument("an axis needs at least two ticks");
  const Range widened = widened_if_empty(data);
  const double span = nice_number(widened.span(), NiceRounding::up);
  const double step = nice_number(span / (target_ticks - 1), NiceRounding::nearest);
  return {whole_steps(widened, step), step, decimals_for_step(step)};
}

TickScale angle_scale(Range data_deg, int max_intervals) {
  require_finite(data_deg);
  if (max_intervals < 1) throw std::invalid_argument("an axis needs at least one interval");
  const Range widened = widened_if_empty(data_deg);
  for (const double step : kAngleStepsDeg) {
    const Range range = whole_steps(widened, step);
    if (std::lround(range.span() / step) <= max_intervals) return {range, step, 0};
  }
  // Wider than max_intervals right angles: count in 1-2-5 multiples of 90 deg.
  const double step = 90.0 * nice_number(widened.span() / 90.0 / max_intervals, NiceRounding::up);
  return {whole_steps(widened, step), step, 0};
}

int decimals_for_step(double step) {
  return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
}

std::string tick_label(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::abs(value));
  const bool rounds_to_zero = std::string_view(text).find_first_not_of("0.") == std::string_view::npos;
  if (value < 0.0 && !rounds_to_zero) return "\u2212" + std::string(text);
  return text;
}

}  // namespace kalven::figures
