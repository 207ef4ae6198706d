#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fabrication/flange.h"
#include "fabrication/horn_mesh.h"
#include "fabrication/openscad_source.h"
#include "fabrication/panels.h"
#include "fabrication/stl_writer.h"
#include "fabrication/vector_math.h"

namespace kalven::fabrication {
namespace {

// An X-band horn on WR-90 guide (22.86 x 10.16 mm): too big for one A4 page.
constexpr HornDimensions kLargeHorn{116.7, 79.4, 22.86, 10.16, 128.8};
// A short horn on the same guide whose panels fit one A4 page.
constexpr HornDimensions kSmallHorn{40.0, 30.0, 22.86, 10.16, 35.0};

struct NamedHorn {
  const char* name;
  HornDimensions horn;
};
constexpr NamedHorn kHorns[] = {{"large", kLargeHorn}, {"small", kSmallHorn}};

double distance(Point3 p, Point3 q) { return std::hypot(p.x - q.x, p.y - q.y, p.z - q.z); }

// Sidewall centre length of one plane from the slant radius, as a designer
// computes it: l = sqrt(L^2 + (D - d)^2 / 4) D / (D - d), sidewall = (D - d) l / D.
double sidewall_from_slant_radius(double aperture, double guide, double axial_length) {
  const double step = aperture - guide;
  const double slant_radius = std::sqrt(axial_length * axial_length + step * step / 4.0) * aperture / step;
  return step * slant_radius / aperture;
}

// The inside corner of the horn on the side (sx, sy) of the axis, at the
// throat (z = 0) or the aperture (z = L).
Point3 horn_corner(const HornDimensions& h, double sx, double sy, bool aperture) {
  return aperture ? Point3{sx * h.aperture_width_mm / 2, sy * h.aperture_height_mm / 2, h.axial_length_mm}
                  : Point3{sx * h.guide_width_mm / 2, sy * h.guide_height_mm / 2, 0.0};
}

// Signed area of a closed outline, positive when counter-clockwise.
double signed_area(const std::vector<Point2>& outline) {
  double twice = 0.0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Point2 p = outline[i];
    const Point2 q = outline[(i + 1) % outline.size()];
    twice += p.x * q.y - q.x * p.y;
  }
  return twice / 2.0;
}

TEST(Panels, FoldBackIntoTheHornAndCloseUp) {
  for (const NamedHorn& named : kHorns) {
    SCOPED_TRACE(named.name);
    const HornDimensions& h = named.horn;
    const std::vector<FlatPanel> panels = flat_panels(h, {});
    ASSERT_EQ(panels.size(), 4u);
    // Each wall's four corners, folded into 3D, keyed by the wall.
    std::map<Wall, std::array<Point3, 4>> folded;
    for (const FlatPanel& panel : panels) {
      SCOPED_TRACE(wall_name(panel.wall));
      ASSERT_EQ(panel.outline.size(), 4u);  // no tabs: the bare trapezoid
      std::array<Point3, 4> corners{};
      for (int i = 0; i < 4; ++i) corners[i] = fold_into_3d(h, panel.wall, panel.outline[i]);
      folded[panel.wall] = corners;
      // Every corner of the panel lands on a corner of the horn's inside.
      for (const Point3& corner : corners) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const double sx : {-1.0, 1.0})
          for (const double sy : {-1.0, 1.0})
            for (const bool aperture : {false, true}) nearest = std::min(nearest, distance(corner, horn_corner(h, sx, sy, aperture)));
        EXPECT_LT(nearest, 1e-9 * h.axial_length_mm);
      }
      // Parallel edges: a guide side at the throat, an aperture side at the mouth.
      const bool broad = panel.wall == Wall::top || panel.wall == Wall::bottom;
      EXPECT_NEAR(distance(corners[0], corners[1]), broad ? h.guide_width_mm : h.guide_height_mm, 1e-9);
      EXPECT_NEAR(distance(corners[2], corners[3]), broad ? h.aperture_width_mm : h.aperture_height_mm, 1e-9);
      // Centre-line height: the sidewall centre length of the plane it flares in.
      const double expected_height =
          broad ? sidewall_from_slant_radius(h.aperture_height_mm, h.guide_height_mm, h.axial_length_mm)
                : sidewall_from_slant_radius(h.aperture_width_mm, h.guide_width_mm, h.axial_length_mm);
      EXPECT_NEAR(panel.face.height_mm, expected_height, 1e-9 * expected_height);
      EXPECT_NEAR(panel.outline[2].y - panel.outline[1].y, expected_height, 1e-9 * expected_height);
    }
    // Adjacent walls share their slanted edge: the +x edge (corners 1-2) of a
    // wall is the -x edge (corners 3-0) of the wall named as its neighbour.
    for (const Wall wall : kWalls) {
      SCOPED_TRACE(wall_name(wall));
      const auto& mine = folded[wall];
      const auto& theirs = folded[neighbour(wall, true)];
      EXPECT_EQ(neighbour(neighbour(wall, true), false), wall);
      const double my_edge = distance(mine[1], mine[2]);
      const double their_edge = distance(theirs[3], theirs[0]);
      EXPECT_NEAR(my_edge, their_edge, 1e-6 * my_edge);
      EXPECT_LT(distance(mine[1], theirs[0]), 1e-9 * my_edge);
      EXPECT_LT(distance(mine[2], theirs[3]), 1e-9 * my_edge);
    }
  }
}

TEST(Panels, SheetThicknessWidensTopAndBottomOntoTheSideWallsOuterFaces) {
  constexpr double kThicknessMm = 1.6;
  const HornDimensions& h = kLargeHorn;
  // Outward unit normal of the right wall's inside plane, and a point on it.
  const double step = (h.aperture_width_mm - h.guide_width_mm) / 2;
  const double norm = std::hypot(h.axial_length_mm, step);
  const Point3 right_normal{h.axial_length_mm / norm, 0.0, -step / norm};
  const Point3 on_right = horn_corner(h, 1, 1, false);

  const std::vector<FlatPanel> bare = flat_panels(h, {});
  const std::vector<FlatPanel> thick = flat_panels(h, {kThicknessMm, false});
  for (std::size_t i = 0; i < thick.size(); ++i) {
    const FlatPanel& panel = thick[i];
    SCOPED_TRACE(wall_name(panel.wall));
    if (panel.wall == Wall::left || panel.wall == Wall::right) {
      EXPECT_EQ(panel.lap_width_mm, 0.0);
      for (std::size_t k = 0; k < panel.outline.size(); ++k) {
        EXPECT_EQ(panel.outline[k].x, bare[i].outline[k].x);
        EXPECT_EQ(panel.outline[k].y, bare[i].outline[k].y);
      }
      continue;
    }
    // The edge lying over the right wall: its corners sit on the right
    // wall's outer face, one thickness out from its inside plane.
    const bool right_on_plus_x = neighbour(panel.wall, true) == Wall::right;
    for (const int k : right_on_plus_x ? std::array{1, 2} : std::array{3, 0}) {
      const Point3 corner = fold_into_3d(h, panel.wall, panel.outline[k]);
      EXPECT_NEAR(dot(corner - on_right, right_normal), kThicknessMm, 1e-9);
    }
    EXPECT_GT(panel.lap_width_mm, kThicknessMm);
    EXPECT_LT(panel.lap_width_mm, 1.01 * kThicknessMm);
  }
}

TEST(Panels, TabsLieOutsideTheirFoldLines) {
  const HornDimensions& h = kSmallHorn;
  const std::vector<FlatPanel> bare = flat_panels(h, {});
  const std::vector<FlatPanel> tabbed = flat_panels(h, {0.0, true});
  for (std::size_t i = 0; i < tabbed.size(); ++i) {
    const FlatPanel& panel = tabbed[i];
    SCOPED_TRACE(wall_name(panel.wall));
    const bool broad = panel.wall == Wall::top || panel.wall == Wall::bottom;
    // Throat tabs on every wall; slanted-edge tabs on top and bottom only.
    ASSERT_EQ(panel.fold_lines.size(), broad ? 3u : 1u);
    // Each tab is a trapezoid with 45-degree ends on its fold line: it adds
    // depth (2 edge - 2 depth) / 2 to the panel's area.
    double expected_area = signed_area(bare[i].outline);
    for (const Segment& fold : panel.fold_lines) {
      const double edge = std::hypot(fold.to.x - fold.from.x, fold.to.y - fold.from.y);
      const double depth = std::min(kTabDepthMm, edge / 4);
      expected_area += depth * (edge - depth);
      // The fold line is an edge of the bare trapezoid.
      const auto is_corner = [&](Point2 p) {
        return std::any_of(bare[i].outline.begin(), bare[i].outline.end(),
                           [&](Point2 q) { return std::hypot(p.x - q.x, p.y - q.y) < 1e-12; });
      };
      EXPECT_TRUE(is_corner(fold.from) && is_corner(fold.to));
    }
    EXPECT_NEAR(signed_area(panel.outline), expected_area, 1e-9 * expected_area);
  }
}

TEST(Panels, RefuseImpossibleHorns) {
  const struct {
    const char* what;
    HornDimensions horn;
    double thickness_mm;
  } cases[] = {
      {"aperture narrower than the guide", {20.0, 79.4, 22.86, 10.16, 128.8}, 0.0},
      {"aperture lower than the guide", {116.7, 9.0, 22.86, 10.16, 128.8}, 0.0},
      {"no length", {116.7, 79.4, 22.86, 10.16, 0.0}, 0.0},
      {"no guide", {116.7, 79.4, 0.0, 10.16, 128.8}, 0.0},
      {"not a number", {std::nan(""), 79.4, 22.86, 10.16, 128.8}, 0.0},
      {"negative sheet", kLargeHorn, -1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(flat_panels(c.horn, {c.thickness_mm, false}), std::invalid_argument);
  }
}

// --- Outside programs -------------------------------------------------------

struct CommandResult {
  int status;
  std::string output;
};

// Runs a shell command, collecting its standard output and error.
CommandResult run(const std::string& command) {
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string output;
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
  return {::pclose(pipe), output};
}

// A scratch folder per test, emptied first.
std::filesystem::path scratch_folder() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / "kalven_fabrication" / (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

#define SKIP_WITHOUT(program)                                              \
  if (std::string(program).empty()) GTEST_SKIP() << #program " not found"

// The figures admesh reports for an STL file.
struct AdmeshReport {
  std::map<std::string, double> counts;  // "Number of parts", "Backwards edges", ...
  double volume = 0.0;
  std::array<double, 3> min{};
  std::array<double, 3> max{};
};

AdmeshReport admesh(const std::filesystem::path& stl) {
  const CommandResult result = run(std::string(KALVEN_ADMESH) + " '" + stl.string() + "'");
  EXPECT_EQ(result.status, 0) << result.output;
  AdmeshReport report;
  const std::regex count(R"(^([A-Za-z][A-Za-z ]*[a-z])\s*:\s*(-?[0-9.]+))");
  const std::regex volume(R"(Volume\s*:\s*(-?[0-9.]+))");
  const std::regex extent(R"(Min ([XYZ]) =\s*(-?[0-9.]+), Max [XYZ] =\s*(-?[0-9.]+))");
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, count)) report.counts[m[1]] = std::stod(m[2]);
    if (std::regex_search(line, m, volume)) report.volume = std::stod(m[1]);
    if (std::regex_search(line, m, extent)) {
      const int axis = m[1].str()[0] - 'X';
      report.min[axis] = std::stod(m[2]);
      report.max[axis] = std::stod(m[3]);
    }
  }
  return report;
}

void expect_sound_mesh(const AdmeshReport& report) {
  EXPECT_EQ(report.counts.at("Number of parts"), 1);
  for (const char* fault : {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets removed",
                            "Facets added", "Facets reversed", "Backwards edges", "Normals fixed"}) {
    SCOPED_TRACE(fault);
    ASSERT_TRUE(report.counts.count(fault));
    EXPECT_EQ(report.counts.at(fault), 0);
  }
}

// Volume of a rectangular frustum, w0 x h0 to w1 x h1 over a length:
// the prismatoid rule, exact for sides that vary linearly.
double frustum_volume(double w0, double h0, double w1, double h1, double length) {
  return length / 6.0 * (w0 * h0 + 4.0 * (w0 + w1) / 2.0 * (h0 + h1) / 2.0 + w1 * h1);
}

// The body's volume worked out from its parts: walls, plate less guide
// opening, less four bolt holes drawn as polygons of kBoltHoleSegments sides.
double expected_body_volume(const HornDimensions& h, double wall, const std::optional<FlangePlate>& flange) {
  const double walls = frustum_volume(h.guide_width_mm + 2 * wall, h.guide_height_mm + 2 * wall, h.aperture_width_mm + 2 * wall,
                                      h.aperture_height_mm + 2 * wall, h.axial_length_mm) -
                       frustum_volume(h.guide_width_mm, h.guide_height_mm, h.aperture_width_mm, h.aperture_height_mm, h.axial_length_mm);
  if (!flange) return walls;
  const double r = flange->hole_diameter_mm / 2;
  const double hole_area = kBoltHoleSegments / 2.0 * r * r * std::sin(2 * std::numbers::pi / kBoltHoleSegments);
  return walls + flange->thickness_mm * (flange->width_mm * flange->height_mm - h.guide_width_mm * h.guide_height_mm -
                                         kBoltHoleCount * hole_area);
}

// The corners of a binary STL, read back as written.
std::vector<Point3> stl_corners(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(80);
  std::uint32_t count = 0;
  in.read(reinterpret_cast<char*>(&count), 4);
  std::vector<Point3> corners;
  for (std::uint32_t t = 0; t < count; ++t) {
    std::array<float, 12> values{};
    in.read(reinterpret_cast<char*>(values.data()), 48);
    in.ignore(2);
    for (int c = 1; c < 4; ++c) corners.push_back({values[3 * c], values[3 * c + 1], values[3 * c + 2]});
  }
  EXPECT_TRUE(in.good());
  return corners;
}

constexpr double kWallMm = 2.0;

struct BodyCase {
  const char* name;
  HornDimensions horn;
  bool flange;
};
constexpr BodyCase kBodies[] = {{"large, flange", kLargeHorn, true}, {"large, bare", kLargeHorn, false}, {"small, flange", kSmallHorn, true}};

std::optional<FlangePlate> flange_of(const BodyCase& c) {
  if (!c.flange) return std::nullopt;
  return default_flange(c.horn.guide_width_mm, c.horn.guide_height_mm, kWallMm);
}

TEST(HornBody, StlIsClosedOrientedAndTheRightSize) {
  SKIP_WITHOUT(KALVEN_ADMESH);
  const std::filesystem::path folder = scratch_folder();
  for (const BodyCase& c : kBodies) {
    SCOPED_TRACE(c.name);
    const HornDimensions& h = c.horn;
    const std::optional<FlangePlate> flange = flange_of(c);
    const std::filesystem::path stl = folder / (std::string(c.name) + ".stl");
    {
      std::ofstream out(stl, std::ios::binary);
      write_binary_stl(out, horn_body_mesh(h, kWallMm, flange));
    }
    const AdmeshReport report = admesh(stl);
    expect_sound_mesh(report);
    const double volume = expected_body_volume(h, kWallMm, flange);
    EXPECT_NEAR(report.volume, volume, 1e-5 * volume);  // admesh sums in single precision

    // The mouth's outer outline is the aperture plus a wall all round, and
    // the body is the horn's axial length plus the plate's thickness long.
    const double plate = flange ? flange->thickness_mm : 0.0;
    const std::vector<Point3> corners = stl_corners(stl);
    double top = -std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
    for (const Point3& p : corners) top = std::max(top, p.z), bottom = std::min(bottom, p.z);
    EXPECT_NEAR(top - bottom, h.axial_length_mm + plate, 1e-4);
    std::array<double, 2> mouth_min{0, 0};
    std::array<double, 2> mouth_max{0, 0};
    for (const Point3& p : corners) {
      if (p.z < top - 1e-4) continue;
      mouth_min = {std::min(mouth_min[0], p.x), std::min(mouth_min[1], p.y)};
      mouth_max = {std::max(mouth_max[0], p.x), std::max(mouth_max[1], p.y)};
    }
    EXPECT_NEAR(mouth_max[0] - mouth_min[0], h.aperture_width_mm + 2 * kWallMm, 1e-4);
    EXPECT_NEAR(mouth_max[1] - mouth_min[1], h.aperture_height_mm + 2 * kWallMm, 1e-4);
  }
}

TEST(HornBody, OpenScadSourceRendersTheSameSolid) {
  SKIP_WITHOUT(KALVEN_ADMESH);
  SKIP_WITHOUT(KALVEN_OPENSCAD);
  const std::filesystem::path folder = scratch_folder();
  for (const BodyCase& c : kBodies) {
    SCOPED_TRACE(c.name);
    const std::optional<FlangePlate> flange = flange_of(c);
    const std::filesystem::path ours = folder / (std::string(c.name) + ".stl");
    const std::filesystem::path scad = folder / (std::string(c.name) + ".scad");
    const std::filesystem::path rendered = folder / (std::string(c.name) + "-openscad.stl");
    {
      std::ofstream stl_out(ours, std::ios::binary);
      write_binary_stl(stl_out, horn_body_mesh(c.horn, kWallMm, flange));
      std::ofstream scad_out(scad);
      write_openscad(scad_out, c.horn, kWallMm, flange);
    }
    const CommandResult render = run(std::string(KALVEN_OPENSCAD) + " -o '" + rendered.string() + "' '" + scad.string() + "'");
    ASSERT_EQ(render.status, 0) << render.output;
    const AdmeshReport mine = admesh(ours);
    const AdmeshReport theirs = admesh(rendered);
    expect_sound_mesh(theirs);
    EXPECT_NEAR(theirs.volume, mine.volume, 0.01 * mine.volume);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(theirs.min[axis], mine.min[axis], 1e-3);
      EXPECT_NEAR(theirs.max[axis], mine.max[axis], 1e-3);
    }
  }
}

TEST(HornBody, RefusesAFlangeWhoseHolesCutTheWall) {
  FlangePlate flange = default_flange(kLargeHorn.guide_width_mm, kLargeHorn.guide_height_mm, kWallMm);
  flange.hole_pitch_x_mm = kLargeHorn.guide_width_mm;  // holes on the wall
  EXPECT_THROW(horn_body_mesh(kLargeHorn, kWallMm, flange), std::invalid_argument);
  std::ostringstream scad;
  EXPECT_THROW(write_openscad(scad, kLargeHorn, kWallMm, flange), std::invalid_argument);
  EXPECT_THROW(horn_body_mesh(kLargeHorn, 0.0, std::nullopt), std::invalid_argument);
}

}  // namespace
}  // namespace kalven::fabrication
