#include "analysis/design_tables.h"

namespace kalven {
namespace {

// Offsets added to p / step before truncation, in steps.
constexpr float kSizingOffset = 0.1f;     // a tenth-of-a-step allowance below an entry
constexpr float kBeamwidthOffset = 1.0f;  // the index m of the window's middle entry

// trunc(position) held within [lowest, highest]. The comparisons come before
// the conversion, so a position beyond the int32_t range (or NaN, which lands
// on highest) is never converted.
int32_t truncate_within(float position, int32_t lowest, int32_t highest) {
  if (!(position < static_cast<float>(highest))) return highest;
  if (position < static_cast<float>(lowest)) return lowest;
  return static_cast<int32_t>(position);
}

TableWindow window_from(int32_t first, const TableGrid& grid) {
  TableWindow window{first, {}};
  for (int32_t j = 0; j < kWindowSize; ++j) {
    window.abscissae[j] = static_cast<float>(first + j) * grid.step;
  }
  return window;
}

}  // namespace

float ALGIP(const float& X, const float XT[], const float YT[], const int32_t& N) {
  float sum = 0.0f;
  for (int32_t i = 0; i < N; ++i) {
    float weight = 1.0f;
    for (int32_t j = 0; j < N; ++j) {
      if (j == i) continue;
      weight = ((X - XT[j]) * weight) / (XT[i] - XT[j]);
    }
    sum += weight * YT[i];
  }
  return sum;
}

TableWindow sizing_window(float p, const TableGrid& grid) {
  const int32_t last_first = grid.entries - kWindowSize;
  return window_from(truncate_within(p / grid.step + kSizingOffset, 0, last_first), grid);
}

TableWindow beamwidth_window(float p, const TableGrid& grid) {
  const int32_t last_middle = grid.entries - (kWindowSize - 1);
  const int32_t middle = truncate_within(p / grid.step + kBeamwidthOffset, 1, last_middle);
  return window_from(middle - 1, grid);
}

float window_value(const TableWindow& window, std::span<const float> table, float p) {
  return ALGIP(p, window.abscissae.data(), table.subspan(window.first, kWindowSize).data(), kWindowSize);
}

SizingEntries e_plane_sizing_entries(float se) {
  const TableWindow window = sizing_window(se, kEPlaneGrid);
  return {window_value(window, ELOSS, se), window_value(window, E3DB, se)};
}

SizingEntries h_plane_sizing_entries(float sh) {
  const TableWindow window = sizing_window(sh, kHPlaneGrid);
  return {window_value(window, HLOSS, sh), window_value(window, H3DB, sh)};
}

BeamPoints e_plane_beam_points(float s) {
  const TableWindow window = beamwidth_window(s, kEPlaneGrid);
  return {window_value(window, E3DB, s), window_value(window, E10DB, s)};
}

BeamPoints h_plane_beam_points(float t) {
  const TableWindow window = beamwidth_window(t, kHPlaneGrid);
  return {window_value(window, H3DB, t), window_value(window, H10DB, t)};
}

}  // namespace kalven
