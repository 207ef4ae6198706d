// Phase-error design tables of a pyramidal horn's aperture and their
// three-point interpolation.
//
// For each principal plane the tables give the on-axis gain loss and the
// normalized 3 dB and 10 dB beam points as functions of the quadratic phase
// error at the aperture edge, in wavelengths: s = B^2 / (8 lambda lE) in the
// E plane (uniform amplitude across the height B), t = A^2 / (8 lambda lH) in
// the H plane (half-cosine amplitude across the width A). Entry n lies at the
// abscissa n * step. A value between entries is the quadratic through a
// three-entry window, placed by one of two rules: one for the sizing, one for
// the beamwidths.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kalven {

// The abscissa grid shared by one plane's tables: entry n lies at n * step.
struct TableGrid {
  float step;       // phase error per entry, wavelengths
  int32_t entries;  // number of entries of each table of the plane
};

inline constexpr TableGrid kEPlaneGrid{0.02f, 24};  // s = 0.00 to 0.46
inline constexpr TableGrid kHPlaneGrid{0.04f, 26};  // t = 0.00 to 1.00

// E plane, uniform amplitude, pattern F(v) = integral over y in [-1/2, 1/2] of
// exp(-j 2 pi s (2y)^2) exp(j 2 pi v y) dy, with v = (B / lambda) sin(theta).

// On-axis gain loss, dB: -10 log10 |F(0)|^2 of the phase-errored uniform aperture.
inline constexpr std::array<float, 24> ELOSS = {0.0f,   0.006f, 0.024f, 0.055f, 0.098f, 0.153f, 0.22f,  0.3f,
                                                0.393f, 0.498f, 0.616f, 0.747f, 0.891f, 1.048f, 1.218f, 1.403f,
                                                1.601f, 1.813f, 2.039f, 2.28f,  2.535f, 2.805f, 3.09f,  3.391f};

// 3 dB beam point: smallest v > 0 with |F(v)|^2 = |F(0)|^2 / 2.
inline constexpr std::array<float, 24> E3DB = {0.442955f, 0.443096f, 0.443522f, 0.444237f, 0.445254f, 0.446587f,
                                               0.448253f, 0.450295f, 0.452736f, 0.455623f, 0.45901f,  0.462968f,
                                               0.467587f, 0.472983f, 0.479307f, 0.48676f,  0.495618f, 0.506263f,
                                               0.519264f, 0.53552f,  0.556518f, 0.585109f, 0.628132f, 0.713751f};

// 10 dB beam point: smallest v > 0 with |F(v)|^2 = |F(0)|^2 / 10. The jump
// between s = 0.22 and 0.24 is where the pattern's shoulder rises above the
// 10 dB level and the first crossing moves outward.
inline constexpr std::array<float, 24> E10DB = {0.73803f, 0.73865f, 0.74053f, 0.74375f, 0.74843f, 0.75477f,
                                                0.76307f, 0.77383f, 0.78793f, 0.80658f, 0.83262f, 0.87291f,
                                                1.4592f,  1.50496f, 1.54158f, 1.57368f, 1.60337f, 1.63199f,
                                                1.66051f, 1.68993f, 1.72145f, 1.75702f, 1.80045f, 1.8611f};

// H plane, amplitude cos(pi x) across x in [-1/2, 1/2], phase error t in
// place of s, v = (A / lambda) sin(theta).

// On-axis gain loss, dB, relative to the same half-cosine aperture without phase error.
inline constexpr std::array<float, 26> HLOSS = {0.0f,   0.012f, 0.047f, 0.106f, 0.187f, 0.292f, 0.419f, 0.568f, 0.739f,
                                                0.93f,  1.142f, 1.371f, 1.619f, 1.881f, 2.158f, 2.445f, 2.742f, 3.044f,
                                                3.349f, 3.652f, 3.952f, 4.241f, 4.52f,  4.782f, 5.027f, 5.252f};

// 3 dB beam point of the half-cosine aperture pattern, relative to its on-axis value.
inline constexpr std::array<float, 26> H3DB = {
    0.59448f,  0.595252f, 0.597591f, 0.601566f, 0.607297f, 0.614962f, 0.624814f, 0.637197f, 0.65258f,
    0.671601f, 0.695118f, 0.724323f, 0.76086f,  0.806985f, 0.865649f, 0.940063f, 1.03172f,  1.13653f,
    1.24454f,  1.34726f,  1.44247f,  1.53203f,  1.61912f,  1.70714f,  1.79912f,  1.897f};

// 10 dB beam point of the half-cosine aperture pattern, relative to its on-axis value.
inline constexpr std::array<float, 26> H10DB = {1.01936f, 1.02201f, 1.03011f, 1.0442f,  1.06524f, 1.09489f, 1.13577f,
                                                1.1921f,  1.26995f, 1.37422f, 1.49589f, 1.61228f, 1.71428f, 1.8062f,
                                                1.89468f, 1.98612f, 2.08716f, 2.20473f, 2.34178f, 2.48764f, 2.62458f,
                                                2.74757f, 2.86176f, 2.97438f, 3.09235f, 3.22077f};

static_assert(ELOSS.size() == kEPlaneGrid.entries && E3DB.size() == kEPlaneGrid.entries &&
              E10DB.size() == kEPlaneGrid.entries);
static_assert(HLOSS.size() == kHPlaneGrid.entries && H3DB.size() == kHPlaneGrid.entries &&
              H10DB.size() == kHPlaneGrid.entries);

// Lagrange polynomial through the N points (XT[i], YT[i]), evaluated at X.
// The abscissae must be pairwise distinct; N of 0 or less gives 0. Each weight
// is built up as P = ((X - XT[j]) * P) / (XT[i] - XT[j]) in single precision,
// so at an abscissa the other weights are exactly 0 and the result is exactly
// that point's ordinate.
float ALGIP(const float& X, const float XT[], const float YT[], const int32_t& N);

// Number of entries in an interpolation window.
inline constexpr int32_t kWindowSize = 3;

// Three consecutive entries of one plane's tables and their abscissae.
struct TableWindow {
  int32_t first;                             // index of the first entry, 0 to entries - 3
  std::array<float, kWindowSize> abscissae;  // (first + j) * step, j = 0, 1, 2, wavelengths
};

// Window used by the sizing: first = trunc(p / step + 0.1), at most entries - 3.
// A p within a tenth of a step below an entry already starts there.
TableWindow sizing_window(float p, const TableGrid& grid);

// Window used by the beamwidths: m = trunc(p / step + 1.0), at most
// entries - 2, first = m - 1: the entry at or below p.
TableWindow beamwidth_window(float p, const TableGrid& grid);

// Both rules hold a negative p at the first window and any p too large for
// the table (or NaN) at the last one, so no window ever leaves its table.

// Value of a table at p, interpolated through the window (p itself, never a
// limited value: past the last window the quadratic is extrapolated). The
// table must belong to the grid the window was placed on.
float window_value(const TableWindow& window, std::span<const float> table, float p);

// What the sizing reads for one plane, through the sizing window.
struct SizingEntries {
  float loss_db;         // ELOSS or HLOSS
  float beam_point_3db;  // E3DB or H3DB
};

SizingEntries e_plane_sizing_entries(float se);
SizingEntries h_plane_sizing_entries(float sh);

// What the beamwidth routine reads for one plane, through the beamwidth window.
struct BeamPoints {
  float at_3db;   // E3DB or H3DB
  float at_10db;  // E10DB or H10DB
};

BeamPoints e_plane_beam_points(float s);
BeamPoints h_plane_beam_points(float t);

}  // namespace kalven
