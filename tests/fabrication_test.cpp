#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <cairo.h>
#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include "fabrication/cut_layout.h"
#include "fabrication/cut_sheet.h"
#include "fabrication/dxf_writer.h"
#include "fabrication/flange.h"
#include "fabrication/horn_mesh.h"
#include "fabrication/horn_solid.h"
#include "fabrication/horn_views.h"
#include "fabrication/openscad_source.h"
#include "fabrication/panels.h"
#include "fabrication/stl_writer.h"
#include "fabrication/vector_math.h"
#include "figures/fonts.h"

namespace kalven::fabrication {
namespace {

using figures::Box;
using figures::Circle;
using figures::Drawing;
using figures::extent;
using figures::Layer;
using figures::Polyline;
using figures::Text;
using figures::text_corners;
using figures::TextAlign;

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

TEST(Panels, AThroatSectionExtendsEveryWallBelowItsThroatEdge) {
  HornDimensions horn = kLargeHorn;
  horn.throat_section_mm = 7.5;
  constexpr double kSheet = 1.6;
  for (const bool tabs : {false, true}) {
    for (const FlatPanel& panel : flat_panels(horn, {kSheet, tabs})) {
      SCOPED_TRACE(testing::Message() << wall_name(panel.wall) << (tabs ? ", tabs" : ""));
      EXPECT_EQ(panel.throat_section_mm, 7.5);
      // The section's foot: its width is the throat edge, top and bottom
      // wider by the sheet thickness each side, where they lap over left and
      // right at a right angle.
      const bool laps = panel.wall == Wall::top || panel.wall == Wall::bottom;
      const double half = 0.5 * panel.face.throat_edge_mm + (laps ? kSheet : 0.0);
      double lowest = 0.0;
      double widest_low = 0.0;
      for (const Point2 p : panel.outline) {
        lowest = std::min(lowest, p.y);
        if (std::abs(p.y + 7.5) < 1e-9) widest_low = std::max(widest_low, std::abs(p.x));
      }
      EXPECT_NEAR(widest_low, half, 1e-9);
      EXPECT_NEAR(lowest, tabs ? -7.5 - std::min(kTabDepthMm, 0.25 * 2 * half) : -7.5, 1e-9);
      // The bend between the section and the flare runs along the throat edge.
      const bool bends = std::any_of(panel.fold_lines.begin(), panel.fold_lines.end(), [&](const Segment& s) {
        return s.from.y == 0.0 && s.to.y == 0.0 && std::abs(s.to.x - s.from.x - panel.face.throat_edge_mm) < 1e-9;
      });
      EXPECT_TRUE(bends);
      EXPECT_GT(signed_area(panel.outline), 0.0);  // still counter-clockwise
    }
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

std::filesystem::path scratch_root() { return std::filesystem::path(testing::TempDir()) / "kalven_fabrication"; }

// The scratch folders this process made.
std::vector<std::filesystem::path>& scratch_folders() {
  static std::vector<std::filesystem::path> folders;
  return folders;
}

// A scratch folder per test, emptied first.
std::filesystem::path scratch_folder() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path folder =
      scratch_root() / (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  scratch_folders().push_back(folder);
  return folder;
}

// This process's scratch folders go when every test has passed (after a
// failure they stay for a look at what was written), and the root with the
// last of them: tests run in parallel processes may still be using others.
class ScratchCleanup : public testing::Environment {
 public:
  void TearDown() override {
    if (!testing::UnitTest::GetInstance()->Passed()) return;
    for (const std::filesystem::path& folder : scratch_folders()) std::filesystem::remove_all(folder);
    std::error_code not_empty;
    std::filesystem::remove(scratch_root(), not_empty);
  }
};
[[maybe_unused]] testing::Environment* const kScratchCleanup = testing::AddGlobalTestEnvironment(new ScratchCleanup);

#define SKIP_WITHOUT(program)                                              \
  if (std::string(program).empty()) GTEST_SKIP() << #program " not found"

// The figures admesh reports for an STL file.
struct AdmeshReport {
  std::map<std::string, double> counts;  // "Number of parts", "Backwards edges", ...
  double volume = 0.0;
  std::array<double, 3> min{};
  std::array<double, 3> max{};
};

// The number after `key` in `text` (past spaces and one ':' or '='); NaN
// when the key is missing.
double number_after(const std::string& text, const std::string& key) {
  std::size_t at = text.find(key);
  if (at == std::string::npos) return std::nan("");
  at += key.size();
  while (at < text.size() && (text[at] == ' ' || text[at] == ':' || text[at] == '=' || text[at] == '"')) ++at;
  return std::strtod(text.c_str() + at, nullptr);
}

constexpr const char* kAdmeshCounts[] = {"Number of parts", "Total disconnected facets", "Degenerate facets",
                                         "Edges fixed",     "Facets removed",            "Facets added",
                                         "Facets reversed", "Backwards edges",           "Normals fixed"};

AdmeshReport admesh(const std::filesystem::path& stl) {
  const CommandResult result = run(std::string(KALVEN_ADMESH) + " '" + stl.string() + "'");
  EXPECT_EQ(result.status, 0) << result.output;
  AdmeshReport report;
  for (const char* count : kAdmeshCounts) report.counts[count] = number_after(result.output, count);
  report.volume = number_after(result.output, "Volume");
  for (int axis = 0; axis < 3; ++axis) {
    const std::string name(1, static_cast<char>('X' + axis));
    report.min[axis] = number_after(result.output, "Min " + name);
    report.max[axis] = number_after(result.output, "Max " + name);
  }
  return report;
}

void expect_sound_mesh(const AdmeshReport& report) {
  EXPECT_EQ(report.counts.at("Number of parts"), 1);
  for (const char* fault : kAdmeshCounts) {
    if (std::string(fault) == "Number of parts") continue;
    SCOPED_TRACE(fault);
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
  const double section = h.throat_section_mm * ((h.guide_width_mm + 2 * wall) * (h.guide_height_mm + 2 * wall) -
                                                 h.guide_width_mm * h.guide_height_mm);
  if (!flange) return walls + section;
  const double r = flange->hole_diameter_mm / 2;
  const double hole_area = kBoltHoleSegments / 2.0 * r * r * std::sin(2 * std::numbers::pi / kBoltHoleSegments);
  return walls + section +
         flange->thickness_mm * (flange->width_mm * flange->height_mm - h.guide_width_mm * h.guide_height_mm -
                                 flange->hole_count * hole_area);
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

// The large horn with a straight throat section 12 mm long.
constexpr HornDimensions kLargeHornWithSection{116.7, 79.4, 22.86, 10.16, 128.8, 12.0};

struct BodyCase {
  const char* name;
  HornDimensions horn;
  bool flange;
  int holes = 4;
};
constexpr BodyCase kBodies[] = {{"large, flange", kLargeHorn, true},
                                {"large, bare", kLargeHorn, false},
                                {"small, flange", kSmallHorn, true},
                                {"large, section, 8 holes", kLargeHornWithSection, true, 8},
                                {"large, section, bare", kLargeHornWithSection, false}};

std::optional<FlangePlate> flange_of(const BodyCase& c) {
  if (!c.flange) return std::nullopt;
  FlangePlate plate = default_flange(c.horn.guide_width_mm, c.horn.guide_height_mm, kWallMm);
  plate.hole_count = c.holes;
  return plate;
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
    // the body is the horn's axial length plus the section and the plate's thickness long.
    const double plate = flange ? flange->thickness_mm : 0.0;
    const std::vector<Point3> corners = stl_corners(stl);
    double top = -std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
    for (const Point3& p : corners) top = std::max(top, p.z), bottom = std::min(bottom, p.z);
    EXPECT_NEAR(top - bottom, h.axial_length_mm + h.throat_section_mm + plate, 1e-4);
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
  const FlangePlate rule = default_flange(kLargeHorn.guide_width_mm, kLargeHorn.guide_height_mm, kWallMm);
  const auto with = [&](auto change) {
    FlangePlate plate = rule;
    change(plate);
    return plate;
  };
  const struct {
    const char* name;
    FlangePlate flange;
  } refused[] = {
      {"holes on the wall", with([](FlangePlate& p) { p.hole_pitch_x_mm = kLargeHorn.guide_width_mm + 2 * kWallMm; })},
      {"holes over the broad wall", with([](FlangePlate& p) { p.hole_pitch_x_mm = kLargeHorn.guide_width_mm; })},
      {"holes in the guide opening", with([](FlangePlate& p) { p.hole_pitch_x_mm = 4.0, p.hole_pitch_y_mm = 4.0; })},
      {"holes off the plate", with([](FlangePlate& p) { p.hole_pitch_y_mm = p.height_mm; })},
      {"side holes over the broad wall", with([](FlangePlate& p) { p.hole_count = 8, p.hole_pitch_y_mm = 16.0; })},
      {"six holes", with([](FlangePlate& p) { p.hole_count = 6; })},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(horn_body_mesh(kLargeHorn, kWallMm, c.flange), std::invalid_argument);
    std::ostringstream scad;
    EXPECT_THROW(write_openscad(scad, kLargeHorn, kWallMm, c.flange), std::invalid_argument);
    EXPECT_THROW(default_throat_section_mm(kLargeHorn, c.flange, kWallMm), std::invalid_argument);
  }
  EXPECT_THROW(horn_body_mesh(kLargeHorn, 0.0, std::nullopt), std::invalid_argument);
  HornDimensions negative_section = kLargeHorn;
  negative_section.throat_section_mm = -1.0;
  EXPECT_THROW(horn_body_mesh(negative_section, kWallMm, std::nullopt), std::invalid_argument);
}

// --- Bolt access --------------------------------------------------------------

// The 12 dB WR-90 horn at 12 GHz: so short that its flared walls stand
// over the flange's bolt holes without a straight throat section.
constexpr HornDimensions kShortHorn{48.663673, 33.112495, 22.86, 10.16, 8.95862};

// Lowest point of the mesh straight above (x, y) and higher than z_from;
// infinity when nothing lies above. Each triangle is met by the vertical
// line through (x, y) where its barycentric weights in plan are all >= 0.
double lowest_hit_above(const Mesh& mesh, double x, double y, double z_from) {
  double lowest = std::numeric_limits<double>::infinity();
  for (const auto& t : mesh.triangles) {
    const Point3 a = mesh.vertices[t[0]];
    const Point3 b = mesh.vertices[t[1]];
    const Point3 c = mesh.vertices[t[2]];
    const double det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (std::abs(det) < 1e-12) continue;  // a wall standing straight up: met only along its edge
    const double u = ((x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y)) / det;
    const double v = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / det;
    if (u < 0.0 || v < 0.0 || u + v > 1.0) continue;
    const double z = a.z + u * (b.z - a.z) + v * (c.z - a.z);
    if (z > z_from) lowest = std::min(lowest, z);
  }
  return lowest;
}

// Lowest point of the body over any hole's bolt room, above the flange
// face: rays cast up from a polar grid of points over each circle.
double lowest_over_bolt_rooms(const Mesh& mesh, const FlangePlate& flange, double room_radius) {
  double lowest = std::numeric_limits<double>::infinity();
  for (const Point2 hole : bolt_hole_centres(flange)) {
    for (int ring = 0; ring <= 8; ++ring) {
      const double r = room_radius * ring / 8.0;
      for (int step = 0; step < 48; ++step) {
        const double angle = 2.0 * std::numbers::pi * step / 48.0;
        lowest = std::min(lowest, lowest_hit_above(mesh, hole.x + r * std::cos(angle), hole.y + r * std::sin(angle),
                                                   flange.thickness_mm + 1e-6));
      }
    }
  }
  return lowest;
}

TEST(BoltAccess, RaysFromEveryHoleMeetNothingWithinTheClearance) {
  const struct {
    const char* name;
    HornDimensions horn;
    int holes;
  } cases[] = {{"short 12 dB", kShortHorn, 4}, {"short 12 dB, 8 holes", kShortHorn, 8}, {"long 20 dB", kLargeHorn, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlangePlate flange = default_flange(c.horn.guide_width_mm, c.horn.guide_height_mm, kWallMm);
    flange.hole_count = c.holes;
    // The clearance as stated: a hex nut's across-corners radius d, its
    // height 0.8 d plus d, at least 3 mm (ISO 4032 proportions).
    const double d = flange.hole_diameter_mm;
    const double radius = d;
    const double height = std::max(3.0, 1.8 * d);
    HornDimensions horn = c.horn;
    horn.throat_section_mm = default_throat_section_mm(horn, flange, kWallMm);
    const double face = flange.thickness_mm;
    EXPECT_GE(lowest_over_bolt_rooms(horn_body_mesh(horn, kWallMm, flange), flange, radius) - face, height - 1e-6);
    if (horn.throat_section_mm == 0.0) continue;
    // The least such length: a millimetre shorter and a ray meets the wall.
    horn.throat_section_mm = std::max(0.0, horn.throat_section_mm - 1.0);
    EXPECT_LT(lowest_over_bolt_rooms(horn_body_mesh(horn, kWallMm, flange), flange, radius) - face, height);
  }
  // The short horn needs a section; the long one's walls rise clear by themselves.
  const FlangePlate flange = default_flange(22.86, 10.16, kWallMm);
  EXPECT_GT(default_throat_section_mm(kShortHorn, flange, kWallMm), 1.0);
  EXPECT_EQ(default_throat_section_mm(kLargeHorn, flange, kWallMm), 0.0);
}

// --- Drawn views ----------------------------------------------------------------

// Each view shows the straight section as its own outline between the
// flange face and the throat, and the feed guide behind the flange face as
// two open walls the guide's size apart; without a section the feed guide
// starts at the throat.
TEST(HornViews, TheSectionStandsOnTheFlangeFaceAndTheFeedGuideBehindIt) {
  for (const HornDimensions& horn : {kShortHorn, HornDimensions{kShortHorn.aperture_width_mm, kShortHorn.aperture_height_mm,
                                                                 22.86, 10.16, kShortHorn.axial_length_mm, 3.65},
                                     kLargeHornWithSection}) {
    for (const HornView which : {HornView::top, HornView::side}) {
      SCOPED_TRACE(testing::Message() << "section " << horn.throat_section_mm << (which == HornView::top ? ", top" : ", side"));
      const HornViewOutline view = horn_view_outline(horn, which);
      const double guide = which == HornView::top ? horn.guide_width_mm : horn.guide_height_mm;
      const double face = -horn.throat_section_mm;
      if (horn.throat_section_mm > 0.0) {
        ASSERT_EQ(view.section.size(), 4u);
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const Point2& p : view.section) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        EXPECT_DOUBLE_EQ(x0, face);
        EXPECT_DOUBLE_EQ(x1, 0.0);
        EXPECT_DOUBLE_EQ(y1 - y0, guide);
      } else {
        EXPECT_TRUE(view.section.empty());
      }
      ASSERT_EQ(view.feed.size(), 2u);
      std::vector<double> sides;
      for (const std::vector<Point2>& wall : view.feed) {
        ASSERT_EQ(wall.size(), 2u);
        EXPECT_DOUBLE_EQ(wall[0].x, face);  // from the flange face back
        EXPECT_DOUBLE_EQ(wall[0].y, wall[1].y);
        EXPECT_GE(face - wall[1].x, std::max(0.25 * horn.axial_length_mm, 0.5 * horn.guide_width_mm) - 1e-12);
        sides.push_back(wall[0].y);
      }
      EXPECT_DOUBLE_EQ(std::abs(sides[0] - sides[1]), guide);
    }
  }
}

// --- Cut layout, DXF and sheets ---------------------------------------------

// The closed cut outlines of a layout, as boxes.
std::vector<Box> cut_outline_boxes(const Drawing& drawing) {
  std::vector<Box> boxes;
  for (const Polyline& line : drawing.lines) {
    if (line.layer == Layer::cut && line.closed) boxes.push_back(extent(Drawing{{line}, {}, {}}));
  }
  return boxes;
}

// The closed cut outlines of a drawing.
std::vector<std::vector<Point2>> cut_outlines(const Drawing& drawing) {
  std::vector<std::vector<Point2>> outlines;
  for (const Polyline& line : drawing.lines) {
    if (line.layer == Layer::cut && line.closed) outlines.push_back(line.points);
  }
  return outlines;
}

// Twice the signed area of the triangle o, a, b.
double turn(Point2 o, Point2 a, Point2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool segments_cross(Point2 a, Point2 b, Point2 c, Point2 d) {
  return ((turn(c, d, a) > 0) != (turn(c, d, b) > 0)) && ((turn(a, b, c) > 0) != (turn(a, b, d) > 0));
}

// Even-odd rule: a ray to +x crosses the outline an odd number of times.
bool inside_outline(const std::vector<Point2>& outline, Point2 p) {
  bool in = false;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const Point2 a = outline[i];
    const Point2 b = outline[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) in = !in;
  }
  return in;
}

bool outlines_cross(const std::vector<Point2>& p, const std::vector<Point2>& q) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    for (std::size_t j = 0; j < q.size(); ++j) {
      if (segments_cross(p[i], p[(i + 1) % p.size()], q[j], q[(j + 1) % q.size()])) return true;
    }
  }
  return false;
}

TEST(CutLayout, PiecesNeitherOverlapNorStraddleAPage) {
  for (const NamedHorn& named : kHorns) {
    for (const std::optional<Paper> paper : {std::optional<Paper>{Paper::a4}, std::optional<Paper>{Paper::letter},
                                              std::optional<Paper>{}}) {
      SCOPED_TRACE(testing::Message() << named.name << (!paper ? ", one sheet" : *paper == Paper::a4 ? ", A4" : ", Letter"));
      SheetOptions options;
      options.panels = {1.6, true};
      options.paper = paper;
      const CutLayout layout = cut_layout(named.horn, options);
      const std::vector<std::vector<Point2>> outlines = cut_outlines(layout.drawing);
      const std::vector<Box> boxes = cut_outline_boxes(layout.drawing);
      EXPECT_EQ(outlines.size(), 6u);  // four walls, plate, guide opening
      for (std::size_t i = 0; i < outlines.size(); ++i) {
        bool shares_its_box = false;  // with the other wall of a pair nested head to tail
        for (std::size_t j = 0; j < i; ++j) {
          // The guide opening lies inside the flange plate; every other pair is apart.
          const bool one_in_other = inside_outline(outlines[j], outlines[i][0]) || inside_outline(outlines[i], outlines[j][0]);
          const bool apart = !outlines_cross(outlines[i], outlines[j]) && !one_in_other;
          const bool opening = !outlines_cross(outlines[i], outlines[j]) && one_in_other && (i == 5 || j == 5);
          EXPECT_TRUE(apart || opening) << "outlines " << i << " and " << j;
        }
        for (std::size_t j = 0; j < boxes.size(); ++j) {
          const Box& b = boxes[i];
          const Box& c = boxes[j];
          shares_its_box = shares_its_box || (j != i && i < 4 && j < 4 && b.min_x < c.max_x && c.min_x < b.max_x &&
                                              b.min_y < c.max_y && c.min_y < b.max_y);
        }
        if (!paper || shares_its_box) continue;
        // A piece packed alone lies on one page tile; tiles run from the layout's left and top edges.
        const Box& b = boxes[i];
        const TileGrid tile = tile_grid(0, 0, *paper);
        const auto tile_of = [](double mm, double size) { return static_cast<int>(std::floor(mm / size)); };
        EXPECT_EQ(tile_of(b.min_x - layout.extent.min_x, tile.tile_width_mm), tile_of(b.max_x - layout.extent.min_x, tile.tile_width_mm));
        EXPECT_EQ(tile_of(layout.extent.max_y - b.max_y, tile.tile_height_mm), tile_of(layout.extent.max_y - b.min_y, tile.tile_height_mm));
      }
    }
  }
}

// --- Sheets of every size -----------------------------------------------------

// Horns from kalven-kit design, and the sheets they are built from.
struct SheetCase {
  const char* name;
  HornDimensions horn;
  double sheet_mm;
  bool tabs;
  int most_a4_pages;  // tiles printed on A4, the page map aside
};
constexpr SheetCase kSheetHorns[] = {
    // WR-28, 10 dB at 30 GHz, phase errors 0.1 and 0.2: walls about 4 mm long.
    {"tiny", {12.485656, 9.067116, 7.112, 3.556, 3.223277}, 0.5, true, 1},
    // WR-90, 20 dB at 12 GHz: each pair nested head to tail and stood up,
    // one pair a page, the title block and notes on the page map's page.
    {"typical", {116.72077, 79.42096, 22.86, 10.16, 128.75215}, 1.6, true, 2},
    // WR-430, 25 dB at 2 GHz: walls nearly 3 m long.
    {"huge", {1232.4933, 838.6322, 109.22, 54.61, 2831.0474}, 0.0, false, 174},
};

CutLayout sheet_layout(const SheetCase& c, std::optional<Paper> paper, DisplayUnit unit = DisplayUnit::mm) {
  HornDimensions horn = c.horn;
  horn.throat_section_mm = default_throat_section_mm(
      horn, default_flange(horn.guide_width_mm, horn.guide_height_mm, c.sheet_mm), c.sheet_mm);
  SheetOptions options;
  options.panels = {c.sheet_mm, c.tabs};
  options.paper = paper;
  options.unit = unit;
  return cut_layout(horn, options);
}

// The inked box of a text as cairo sets it in the sheets' face, DejaVu Sans:
// from the glyphs' own extents, not the layout's estimate. Corners
// counter-clockwise.
std::array<Point2, 4> inked_box(cairo_t* cr, const Text& text) {
  cairo_set_font_face(cr, figures::font_face(false));  // the glyphs the sheets set
  // Measured at 100 units to the em, where whole-unit hinting costs
  // nothing, then scaled: DejaVu Sans's capitals are 0.729 em tall.
  cairo_set_font_size(cr, 100.0);
  cairo_text_extents_t ink;
  cairo_text_extents(cr, text.text.c_str(), &ink);
  const double scale = text.height_mm / 0.729 / 100.0;
  for (double* value : {&ink.x_bearing, &ink.y_bearing, &ink.width, &ink.height, &ink.x_advance}) *value *= scale;
  const double start = text.align == TextAlign::left ? 0.0 : text.align == TextAlign::centre ? -ink.x_advance / 2 : -ink.x_advance;
  const double angle = text.angle_deg * std::numbers::pi / 180.0;
  const Point2 along{std::cos(angle), std::sin(angle)};
  const Point2 up{-along.y, along.x};
  const double x0 = start + ink.x_bearing;
  const double x1 = x0 + ink.width;
  const double y0 = -(ink.y_bearing + ink.height);  // cairo's y runs down
  const double y1 = -ink.y_bearing;
  const auto at = [&](double x, double y) { return text.at + x * along + y * up; };
  return {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
}

bool inside_box(const std::array<Point2, 4>& box, Point2 p) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (turn(box[i], box[(i + 1) % 4], p) < 0) return false;
  }
  return true;
}

bool box_meets_line(const std::array<Point2, 4>& box, Point2 a, Point2 b) {
  if (inside_box(box, a) || inside_box(box, b)) return true;
  for (std::size_t i = 0; i < 4; ++i) {
    if (segments_cross(box[i], box[(i + 1) % 4], a, b)) return true;
  }
  return false;
}

bool boxes_overlap(const std::array<Point2, 4>& p, const std::array<Point2, 4>& q) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (box_meets_line(q, p[i], p[(i + 1) % 4])) return true;
  }
  return inside_box(p, q[0]);
}

TEST(CutLayout, TextsKeepClearOfCutLinesAndOfEachOther) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  for (const SheetCase& c : kSheetHorns) {
    for (const auto& [paper, unit] : {std::pair{std::optional<Paper>{Paper::a4}, DisplayUnit::mm},
                                      std::pair{std::optional<Paper>{}, DisplayUnit::mm},
                                      std::pair{std::optional<Paper>{Paper::letter}, DisplayUnit::inch}}) {
      SCOPED_TRACE(testing::Message() << c.name << (paper ? ", paper" : ", one sheet")
                                      << (unit == DisplayUnit::inch ? ", inches" : ""));
      const CutLayout layout = sheet_layout(c, paper, unit);
      std::vector<std::array<Point2, 4>> boxes;
      for (const Text& text : layout.drawing.texts) boxes.push_back(inked_box(cr, text));
      // Cut lines: outlines, and the bolt holes as 32-sided polygons.
      std::vector<std::pair<Point2, Point2>> cuts;
      for (const Polyline& line : layout.drawing.lines) {
        if (line.layer != Layer::cut) continue;
        for (std::size_t i = 0; i + 1 < line.points.size(); ++i) cuts.push_back({line.points[i], line.points[i + 1]});
        if (line.closed) cuts.push_back({line.points.back(), line.points.front()});
      }
      for (const Circle& hole : layout.drawing.circles) {
        for (int k = 0; k < 32; ++k) {
          const auto at = [&](int n) {
            return hole.centre + Point2{hole.radius_mm * std::cos(n * std::numbers::pi / 16), hole.radius_mm * std::sin(n * std::numbers::pi / 16)};
          };
          cuts.push_back({at(k), at(k + 1)});
        }
      }
      int crossings = 0;
      int overlaps = 0;
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (const auto& [a, b] : cuts) {
          if (box_meets_line(boxes[i], a, b)) {
            ++crossings;
            ADD_FAILURE() << "'" << layout.drawing.texts[i].text << "' crosses a cut line";
            break;
          }
        }
        for (std::size_t j = 0; j < i; ++j) {
          if (boxes_overlap(boxes[i], boxes[j])) {
            ++overlaps;
            ADD_FAILURE() << "'" << layout.drawing.texts[i].text << "' overlaps '" << layout.drawing.texts[j].text << "'";
          }
        }
      }
      // Every text is at least the legible minimum.
      for (const Text& text : layout.drawing.texts) EXPECT_GE(text.height_mm, 2.0 - 1e-9) << text.text;
      // The flange plate is named where none of its holes is.
      const auto plate = std::find_if(layout.drawing.texts.begin(), layout.drawing.texts.end(),
                                      [](const Text& t) { return t.text == "FLANGE PLATE"; });
      ASSERT_NE(plate, layout.drawing.texts.end());
      EXPECT_EQ(crossings + overlaps, 0);
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// Leaders on the tiny horn's sheet, where every wall's labels move out: a
// leader (a slanted line on the label layer; centre lines, rules and scale
// bars run square) leaves its own piece and then meets no text, as cairo
// inks it, and no other piece's cut outline or hole.
TEST(CutLayout, LeadersCrossNoLabelAndNoOtherPiece) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  const SheetCase& tiny = kSheetHorns[0];
  for (const auto& [paper, unit] : {std::pair{std::optional<Paper>{Paper::a4}, DisplayUnit::mm},
                                    std::pair{std::optional<Paper>{}, DisplayUnit::inch}}) {
    SCOPED_TRACE(paper ? "A4" : "one sheet, inches");
    const CutLayout layout = sheet_layout(tiny, paper, unit);
    const std::vector<std::vector<Point2>> outlines = cut_outlines(layout.drawing);
    int leaders = 0;
    for (const Polyline& line : layout.drawing.lines) {
      if (line.layer != Layer::label || line.points.size() != 2) continue;
      const Point2 from = line.points[0];
      const Point2 to = line.points[1];
      if (std::abs(from.x - to.x) < 1e-9 || std::abs(from.y - to.y) < 1e-9) continue;
      ++leaders;
      for (const Text& text : layout.drawing.texts)
        EXPECT_FALSE(box_meets_line(inked_box(cr, text), from, to)) << "a leader crosses '" << text.text << "'";
      // Its own piece holds its start, the point it names, inside or on its outline.
      const auto distance_to_segment = [](Point2 p, Point2 a, Point2 b) {
        const Point2 d = b - a;
        return length(a + std::clamp(dot(p - a, d) / dot(d, d), 0.0, 1.0) * d - p);
      };
      for (const std::vector<Point2>& outline : outlines) {
        bool on_outline = false;
        for (std::size_t i = 0; i < outline.size(); ++i)
          on_outline = on_outline || distance_to_segment(from, outline[i], outline[(i + 1) % outline.size()]) < 1e-6;
        if (on_outline || inside_outline(outline, from)) continue;
        for (std::size_t i = 0; i < outline.size(); ++i)
          EXPECT_FALSE(segments_cross(outline[i], outline[(i + 1) % outline.size()], from, to)) << "a leader crosses a piece";
      }
      for (const Circle& hole : layout.drawing.circles)
        EXPECT_GT(distance_to_segment(hole.centre, from, to), hole.radius_mm) << "a leader crosses a hole";
    }
    EXPECT_GT(leaders, 0);  // the tiny horn's labels do move out
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// True when any part of the drawing lies in the rectangle [x0, x1] x [y0, y1]:
// a line's segment, a text's estimated box, or the inside of a cut outline.
bool drawing_meets_rect(const Drawing& drawing, double x0, double y0, double x1, double y1) {
  const std::array<Point2, 4> rect{Point2{x0, y0}, Point2{x1, y0}, Point2{x1, y1}, Point2{x0, y1}};
  for (const Polyline& line : drawing.lines) {
    const std::size_t n = line.points.size();
    for (std::size_t i = 0; i + 1 < n + (line.closed ? 1 : 0); ++i) {
      if (box_meets_line(rect, line.points[i], line.points[(i + 1) % n])) return true;
    }
    if (line.layer == Layer::cut && line.closed && inside_outline(line.points, {0.5 * (x0 + x1), 0.5 * (y0 + y1)})) return true;
  }
  for (const Circle& circle : drawing.circles) {
    const double nx = std::clamp(circle.centre.x, x0, x1);
    const double ny = std::clamp(circle.centre.y, y0, y1);
    if (std::hypot(nx - circle.centre.x, ny - circle.centre.y) <= circle.radius_mm) return true;
  }
  for (const Text& text : drawing.texts) {
    const std::array<Point2, 4> box = text_corners(text);
    if (boxes_overlap(box, rect)) return true;
  }
  return false;
}

TEST(CutSheet, TilesPrintOnlyWhereThereIsDrawingAndFewPages) {
  for (const SheetCase& c : kSheetHorns) {
    SCOPED_TRACE(c.name);
    const CutLayout layout = sheet_layout(c, Paper::a4);
    const TileGrid grid = tile_grid(layout.extent.width(), layout.extent.height(), Paper::a4);
    const std::vector<bool> printed = printed_tiles(layout.drawing, layout.extent, grid);
    int pages = 0;
    for (int row = 0; row < grid.rows; ++row) {
      for (int column = 0; column < grid.columns; ++column) {
        const double x0 = layout.extent.min_x + column * grid.tile_width_mm;
        const double y1 = layout.extent.max_y - row * grid.tile_height_mm;
        // A hair inside the tile, so that a line along its edge counts for one side only.
        const bool carries = drawing_meets_rect(layout.drawing, x0 + 1e-6, y1 - grid.tile_height_mm + 1e-6,
                                                x0 + grid.tile_width_mm - 1e-6, y1 - 1e-6);
        EXPECT_EQ(printed[static_cast<std::size_t>(row * grid.columns + column)], carries) << "tile " << row << ", " << column;
        pages += carries ? 1 : 0;
      }
    }
    // Pages against the pieces' own area over one page's printable area.
    const double area_pages = layout.pieces_area_mm2 / (grid.tile_width_mm * grid.tile_height_mm);
    std::cout << c.name << ": " << pages << " tiled pages for " << area_pages << " pages of pieces, ratio "
              << pages / area_pages << "\n";
    EXPECT_LE(pages, c.most_a4_pages);
    if (area_pages > 20.0) {
      EXPECT_LE(pages, 1.5 * area_pages);
    }
  }
}

// Page 1 of a tiled PDF, as the one drawing it is drawn from: the heading,
// one numbered frame per printed tile, and, when the layout moved them off
// the tiles, the title block, notes and scale bar at true size below the
// map; all of it within the page's margins.
TEST(CutSheet, ThePageMapPageCarriesTheHeadingTheFramesAndTheTitleSheet) {
  constexpr const char* kTitle = "KALVEN pyramidal horn: cut sheet";
  const auto has_text = [](const Drawing& drawing, const std::string& start) {
    return std::any_of(drawing.texts.begin(), drawing.texts.end(),
                       [&](const Text& text) { return text.text.rfind(start, 0) == 0; });
  };
  for (const SheetCase& c : kSheetHorns) {
    SCOPED_TRACE(c.name);
    const CutLayout layout = sheet_layout(c, Paper::a4);
    const TileGrid grid = tile_grid(layout.extent.width(), layout.extent.height(), Paper::a4);
    const std::vector<bool> printed = printed_tiles(layout.drawing, layout.extent, grid);
    const auto tiles = static_cast<int>(std::count(printed.begin(), printed.end(), true));
    // The title block prints once: among the pieces or on the page map's page.
    EXPECT_NE(has_text(layout.drawing, kTitle), has_text(layout.title_sheet, kTitle));
    if (tiles == 1 && layout.title_sheet.texts.empty()) continue;  // one page, no map
    const Drawing page = page_map_page(layout, grid);
    EXPECT_TRUE(has_text(page, "Page map: pages 2 to " + std::to_string(tiles + 1) + ","));
    EXPECT_EQ(has_text(page, kTitle), !layout.title_sheet.texts.empty());
    double lowest_frame = 0.0;
    int frames = 0;
    for (const Polyline& line : page.lines) {
      if (line.layer != Layer::cut) continue;
      ++frames;
      for (const Point2& p : line.points) lowest_frame = std::min(lowest_frame, p.y);
    }
    EXPECT_EQ(frames, tiles);
    for (int number = 2; number <= tiles + 1; ++number) EXPECT_TRUE(has_text(page, std::to_string(number))) << number;
    const Box all = extent(page);
    EXPECT_GE(all.min_x, kPageMarginMm - 1e-9);
    EXPECT_LE(all.max_x, 210.0 - kPageMarginMm);
    EXPECT_GE(all.min_y, -(297.0 - kPageMarginMm));
    EXPECT_LE(all.max_y, -kPageMarginMm + 1e-9);
    if (!layout.title_sheet.texts.empty()) {
      const double sheet_height = extent(layout.title_sheet).height();
      // The title sheet stands below the lowest frame.
      EXPECT_LT(all.min_y + sheet_height, lowest_frame);
    }
  }
}

// What a reader found in a DXF file.
struct DxfPolyline {
  std::string layer;
  bool closed;
  std::vector<Point2> vertices;
};
struct DxfContents {
  std::string version;
  std::vector<std::string> layers;
  std::vector<DxfPolyline> polylines;
  std::vector<std::pair<std::string, double>> circles;  // layer, radius
  std::vector<std::string> texts;
};

class DxfCollector : public DL_CreationAdapter {
 public:
  DxfContents contents;
  void addLayer(const DL_LayerData& data) override { contents.layers.push_back(data.name); }
  void addPolyline(const DL_PolylineData& data) override {
    contents.polylines.push_back({getAttributes().getLayer(), (data.flags & 1) != 0, {}});
  }
  void addVertex(const DL_VertexData& data) override { contents.polylines.back().vertices.push_back({data.x, data.y}); }
  void addCircle(const DL_CircleData& data) override { contents.circles.push_back({getAttributes().getLayer(), data.radius}); }
  void addText(const DL_TextData& data) override { contents.texts.push_back(data.text); }
};

DxfContents read_with_dxflib(const std::filesystem::path& path) {
  DxfCollector collector;
  DL_Dxf dxf;
  EXPECT_TRUE(dxf.in(path.string(), &collector));
  std::ifstream in(path);
  for (std::string code, value; std::getline(in, code) && std::getline(in, value);) {
    if (value == "$ACADVER" && std::getline(in, code) && std::getline(in, value)) collector.contents.version = value;
  }
  return collector.contents;
}

// Reads the DXF with ezdxf and prints what it holds, one line per item.
constexpr const char* kEzdxfDump = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("VERSION", doc.dxfversion)
print("AUDIT", len(auditor.errors))
for layer in doc.layers:
    print("LAYER", layer.dxf.name)
for e in doc.modelspace():
    kind = e.dxftype()
    if kind == "POLYLINE":
        points = " ".join("%.9f,%.9f" % (v.dxf.location.x, v.dxf.location.y) for v in e.vertices)
        print("POLYLINE", e.dxf.layer, int(e.is_closed), points)
    elif kind == "CIRCLE":
        print("CIRCLE", e.dxf.layer, "%.9f" % e.dxf.radius)
    elif kind == "TEXT":
        print("TEXT", e.dxf.text)
    else:
        print("OTHER", kind)
)";

DxfContents read_with_ezdxf(const std::filesystem::path& path) {
  const std::filesystem::path script = path.parent_path() / "dump_dxf.py";
  std::ofstream(script) << kEzdxfDump;
  const CommandResult result = run(std::string(KALVEN_PYTHON3) + " '" + script.string() + "' '" + path.string() + "'");
  EXPECT_EQ(result.status, 0) << result.output;
  DxfContents contents;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "VERSION") {
      words >> contents.version;
    } else if (kind == "AUDIT") {
      int errors = -1;
      words >> errors;
      EXPECT_EQ(errors, 0) << "ezdxf audit";
    } else if (kind == "LAYER") {
      std::string name;
      words >> name;
      contents.layers.push_back(name);
    } else if (kind == "POLYLINE") {
      DxfPolyline polyline;
      int closed = 0;
      words >> polyline.layer >> closed;
      polyline.closed = closed != 0;
      for (std::string point; words >> point;) {
        const std::size_t comma = point.find(',');
        polyline.vertices.push_back({std::stod(point.substr(0, comma)), std::stod(point.substr(comma + 1))});
      }
      contents.polylines.push_back(polyline);
    } else if (kind == "CIRCLE") {
      std::string layer;
      double radius = 0;
      words >> layer >> radius;
      contents.circles.push_back({layer, radius});
    } else if (kind == "TEXT") {
      std::string text;
      std::getline(words >> std::ws, text);
      contents.texts.push_back(text);
    } else {
      ADD_FAILURE() << "unexpected entity: " << line;
    }
  }
  return contents;
}

// The bare large horn's cut sheet, as any reader must find it: layers CUT,
// FOLD and LABEL; on CUT, four trapezoids with the guide and aperture sides
// as parallel edges the sidewall lengths apart, the plate and the guide
// opening, and four bolt holes; the walls' names among the texts.
void expect_large_horn_sheet(const DxfContents& dxf) {
  const HornDimensions& h = kLargeHorn;
  EXPECT_EQ(dxf.version, "AC1009");
  for (const char* layer : {"CUT", "FOLD", "LABEL"}) {
    EXPECT_NE(std::find(dxf.layers.begin(), dxf.layers.end(), layer), dxf.layers.end()) << layer;
  }
  // (short parallel edge, long parallel edge, distance between them) of each
  // closed four-sided cut outline.
  std::vector<std::array<double, 3>> quads;
  for (const DxfPolyline& p : dxf.polylines) {
    if (p.layer != "CUT") continue;
    EXPECT_TRUE(p.closed);
    ASSERT_EQ(p.vertices.size(), 4u);
    // Outlines are drawn with their parallel edges level: first and third edges.
    const double first = std::abs(p.vertices[1].x - p.vertices[0].x);
    const double third = std::abs(p.vertices[3].x - p.vertices[2].x);
    EXPECT_NEAR(p.vertices[0].y, p.vertices[1].y, 1e-9);
    EXPECT_NEAR(p.vertices[2].y, p.vertices[3].y, 1e-9);
    quads.push_back({std::min(first, third), std::max(first, third), std::abs(p.vertices[2].y - p.vertices[1].y)});
  }
  const double e_side = sidewall_from_slant_radius(h.aperture_height_mm, h.guide_height_mm, h.axial_length_mm);
  const double h_side = sidewall_from_slant_radius(h.aperture_width_mm, h.guide_width_mm, h.axial_length_mm);
  // The plate by the flange rule worked by hand: hole 0.3 b = 3.048 -> 3.0 mm,
  // band 3 holes = 9 mm around the guide (no wall on a sheet of no thickness).
  const double plate_w = h.guide_width_mm + 18.0;
  const double plate_h = h.guide_height_mm + 18.0;
  std::vector<std::array<double, 3>> expected{{h.guide_width_mm, h.aperture_width_mm, e_side},
                                              {h.guide_width_mm, h.aperture_width_mm, e_side},
                                              {h.guide_height_mm, h.aperture_height_mm, h_side},
                                              {h.guide_height_mm, h.aperture_height_mm, h_side},
                                              {h.guide_width_mm, h.guide_width_mm, h.guide_height_mm},
                                              {plate_w, plate_w, plate_h}};
  EXPECT_EQ(quads.size(), expected.size());
  for (const auto& want : expected) {
    const auto match = std::find_if(quads.begin(), quads.end(), [&](const std::array<double, 3>& q) {
      return std::abs(q[0] - want[0]) < 1e-6 && std::abs(q[1] - want[1]) < 1e-6 && std::abs(q[2] - want[2]) < 1e-6;
    });
    if (match == quads.end()) {
      ADD_FAILURE() << "no cut outline " << want[0] << " / " << want[1] << " mm, " << want[2] << " mm apart";
      continue;
    }
    quads.erase(match);
  }
  ASSERT_EQ(dxf.circles.size(), 4u);
  for (const auto& [layer, radius] : dxf.circles) {
    EXPECT_EQ(layer, "CUT");
    EXPECT_NEAR(radius, 1.5, 1e-9);
  }
  for (const char* name : {"TOP", "BOTTOM", "LEFT", "RIGHT", "FLANGE PLATE"}) {
    EXPECT_NE(std::find(dxf.texts.begin(), dxf.texts.end(), name), dxf.texts.end()) << name;
  }
}

TEST(Dxf, ReadsBackThroughDxflibAndEzdxf) {
  const std::filesystem::path folder = scratch_folder();
  const std::filesystem::path path = folder / "large.dxf";
  SheetOptions options;
  options.paper = std::nullopt;
  write_dxf(path.string(), cut_layout(kLargeHorn, options).drawing);
  {
    SCOPED_TRACE("dxflib");
    expect_large_horn_sheet(read_with_dxflib(path));
  }
  SKIP_WITHOUT(KALVEN_PYTHON3);
  if (run(std::string(KALVEN_PYTHON3) + " -c 'import ezdxf'").status != 0) GTEST_SKIP() << "ezdxf not installed";
  SCOPED_TRACE("ezdxf");
  expect_large_horn_sheet(read_with_ezdxf(path));
}

TEST(Dxf, FoldLinesOnTheirOwnLayer) {
  const std::filesystem::path path = scratch_folder() / "tabs.dxf";
  SheetOptions options;
  options.panels = {0.0, true};
  write_dxf(path.string(), cut_layout(kSmallHorn, options).drawing);
  const DxfContents dxf = read_with_dxflib(path);
  // A throat tab on each wall, two slanted-edge tabs on top and on bottom.
  const auto folds = std::count_if(dxf.polylines.begin(), dxf.polylines.end(),
                                   [](const DxfPolyline& p) { return p.layer == "FOLD" && p.vertices.size() == 2; });
  EXPECT_EQ(folds, 8);
}

TEST(Dxf, UnwritablePathThrows) {
  EXPECT_THROW(write_dxf("/nonexistent-folder/x.dxf", cut_layout(kSmallHorn, {}).drawing), std::runtime_error);
}

// Reads an SVG's size: mm per user unit from its width and viewBox.
double svg_mm_per_unit(const std::string& svg) {
  const std::size_t width_at = svg.find("width=\"");
  EXPECT_NE(width_at, std::string::npos);
  char* unit_at = nullptr;
  const double width = std::strtod(svg.c_str() + width_at + 7, &unit_at);
  const std::string unit(unit_at, 2);
  const double width_mm = unit == "mm" ? width : unit == "in" ? width * 25.4 : unit == "pt" ? width * 25.4 / 72 : width * 25.4 / 96;
  double x = 0, y = 0, view_width = 0, view_height = 0;
  const std::size_t view_at = svg.find("viewBox=\"");
  EXPECT_EQ(std::sscanf(svg.c_str() + view_at, "viewBox=\"%lf %lf %lf %lf", &x, &y, &view_width, &view_height), 4);
  return width_mm / view_width;
}

// The straight two-point paths of an SVG ("M x0 y0 L x1 y1 "), in user units.
std::vector<std::array<double, 4>> svg_segments(const std::string& svg) {
  std::vector<std::array<double, 4>> segments;
  for (std::size_t at = svg.find("d=\"M "); at != std::string::npos; at = svg.find("d=\"M ", at + 1)) {
    std::array<double, 4> s{};
    int used = 0;
    if (std::sscanf(svg.c_str() + at, "d=\"M %lf %lf L %lf %lf \"%n", &s[0], &s[1], &s[2], &s[3], &used) == 4 && used > 0) {
      segments.push_back(s);
    }
  }
  return segments;
}

TEST(CutSheet, SvgScaleBarMeasuresItsLength) {
  const struct {
    DisplayUnit unit;
    double bar_mm;  // 100 mm, or 4 in
  } cases[] = {{DisplayUnit::mm, 100.0}, {DisplayUnit::inch, 4 * 25.4}};
  const std::filesystem::path folder = scratch_folder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bar_mm);
    SheetOptions options;
    options.unit = c.unit;
    options.paper = std::nullopt;
    const CutLayout layout = cut_layout(kLargeHorn, options);
    const std::filesystem::path path = folder / "sheet.svg";
    write_cut_sheet(path.string(), figures::FileFormat::svg, layout);
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    const std::string svg = text.str();
    const double mm_per_unit = svg_mm_per_unit(svg);
    // The bar starts where the layout puts it, a sheet margin in from the
    // top left; find the level line drawn from there.
    const double start_x = (kSheetMarginMm + layout.scale_bar.start.x - layout.extent.min_x) / mm_per_unit;
    const double start_y = (kSheetMarginMm + layout.extent.max_y - layout.scale_bar.start.y) / mm_per_unit;
    int bars = 0;
    for (const auto& [x0, y0, x1, y1] : svg_segments(svg)) {
      if (std::abs(x0 - start_x) > 0.05 || std::abs(y0 - start_y) > 0.05 || std::abs(y1 - y0) > 1e-6 || x1 <= x0) continue;
      ++bars;
      EXPECT_NEAR((x1 - x0) * mm_per_unit, c.bar_mm, 0.01);
    }
    EXPECT_EQ(bars, 1);
  }
}

// The PDF's page count and page size as pdfinfo reports them, and its text.
struct PdfFacts {
  int pages = 0;
  double width_pt = 0;
  double height_pt = 0;
  std::string text;
};

PdfFacts pdf_facts(const std::filesystem::path& pdf) {
  PdfFacts facts;
  const CommandResult info = run("pdfinfo '" + pdf.string() + "'");
  EXPECT_EQ(info.status, 0) << info.output;
  facts.pages = static_cast<int>(number_after(info.output, "Pages"));
  const std::size_t size_at = info.output.find("Page size:");
  EXPECT_NE(size_at, std::string::npos);
  EXPECT_EQ(std::sscanf(info.output.c_str() + size_at, "Page size: %lf x %lf", &facts.width_pt, &facts.height_pt), 2);
  facts.text = run("pdftotext -layout '" + pdf.string() + "' -").output;
  return facts;
}

TEST(CutSheet, PdfIsOnePageWhenItFitsAndTilesWhenItDoesNot) {
  if (run("pdfinfo -v").status != 0) GTEST_SKIP() << "pdfinfo (poppler-utils) not found";
  const std::filesystem::path folder = scratch_folder();
  const struct {
    const char* name;
    HornDimensions horn;
    Paper paper;
    double width_pt;  // A4 210 x 297 mm, Letter 8.5 x 11 in
    double height_pt;
    bool tiled;
  } cases[] = {
      {"small on A4", kSmallHorn, Paper::a4, 595.276, 841.89, false},
      {"small on Letter", kSmallHorn, Paper::letter, 612.0, 792.0, false},
      {"large on A4", kLargeHorn, Paper::a4, 595.276, 841.89, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SheetOptions options;
    options.paper = c.paper;
    options.panels = {0.0, true};
    const std::filesystem::path path = folder / "sheet.pdf";
    write_cut_sheet(path.string(), figures::FileFormat::pdf, cut_layout(c.horn, options));
    const PdfFacts facts = pdf_facts(path);
    EXPECT_NEAR(facts.width_pt, c.width_pt, 0.01);
    EXPECT_NEAR(facts.height_pt, c.height_pt, 0.01);
    EXPECT_NE(facts.text.find("KALVEN pyramidal horn"), std::string::npos);
    if (!c.tiled) {
      EXPECT_EQ(facts.pages, 1);
      EXPECT_EQ(facts.text.find("Page map"), std::string::npos);
      continue;
    }
    EXPECT_GT(facts.pages, 1);
    // A page map first, then every page names its number, row and column.
    EXPECT_NE(facts.text.find("Page map"), std::string::npos);
    int named = 0;
    for (std::size_t at = facts.text.find(", column "); at != std::string::npos; at = facts.text.find(", column ", at + 1)) ++named;
    EXPECT_EQ(named, facts.pages - 1);
    EXPECT_NE(facts.text.find("Page 2 of " + std::to_string(facts.pages) + ": row 1"), std::string::npos);
  }
  SheetOptions one_sheet;
  one_sheet.paper = std::nullopt;
  EXPECT_THROW(write_cut_sheet((folder / "none.pdf").string(), figures::FileFormat::pdf, cut_layout(kSmallHorn, one_sheet)),
               std::invalid_argument);
}


}  // namespace
}  // namespace kalven::fabrication
