#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "figures/canvas.h"

namespace kalven::figures {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test for the files it writes.
class FigureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / (std::string("kalven_figures_") + info->test_suite_name() + "_" + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

std::string first_bytes(const std::string& path, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// A page with a line and some text, the smallest drawing that exercises the surface.
void draw_sample(Canvas& canvas) {
  cairo_t* cr = canvas.context();
  cairo_move_to(cr, 10, 10);
  cairo_line_to(cr, 100, 50);
  cairo_stroke(cr);
  cairo_move_to(cr, 20, 40);
  cairo_show_text(cr, "12.5 GHz");
}

TEST(FormatFromExtension, NamesTheThreeFormatsInAnyCase) {
  struct Case {
    const char* path;
    std::optional<FileFormat> format;
  };
  const Case cases[] = {
      {"sweep.svg", FileFormat::svg}, {"dir/p.PDF", FileFormat::pdf}, {"a.b.Png", FileFormat::png},
      {"plot.jpg", std::nullopt},     {"svg", std::nullopt},          {"dir.svg/plot", std::nullopt},
      {"", std::nullopt},             {".png", FileFormat::png},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(format_from_extension(c.path), c.format);
  }
}

TEST_F(FigureFiles, PngDecodesAtTheStatedPixelDensity) {
  const auto file = path("page.png");
  Canvas canvas(file, FileFormat::png, 300, 200);
  draw_sample(canvas);
  canvas.finish();
  cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), 600);  // 300 pt at 2 px/pt
  EXPECT_EQ(cairo_image_surface_get_height(image), 400);
  cairo_surface_destroy(image);
}

TEST_F(FigureFiles, SvgParsesAsXml) {
  const auto file = path("page.svg");
  Canvas canvas(file, FileFormat::svg, 300, 200);
  draw_sample(canvas);
  canvas.finish();
  const std::string command = "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E; "
                              "r = E.parse(sys.argv[1]).getroot(); sys.exit(0 if r.tag.endswith('svg') and "
                              "r.get('width').startswith('300') else 1)\" '" + file + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(FigureFiles, PdfHoldsEveryPage) {
  const auto file = path("pages.pdf");
  Canvas canvas(file, FileFormat::pdf, 300, 200);
  draw_sample(canvas);
  canvas.new_page();
  draw_sample(canvas);
  canvas.finish();
  EXPECT_EQ(first_bytes(file, 5), "%PDF-");
  const std::string command = "pdfinfo '" + file + "' | grep -q '^Pages: *2$'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(FigureFiles, OnlyPdfHasPages) {
  Canvas canvas(path("page.svg"), FileFormat::svg, 100, 100);
  EXPECT_THROW(canvas.new_page(), std::logic_error);
}

TEST_F(FigureFiles, WritingWhereNoFileCanBeFailsNamingThePath) {
  const std::string missing_folder = path("no/such/folder/plot.png");
  try {
    Canvas canvas(missing_folder, FileFormat::png, 100, 100);
    FAIL() << "opened a file in a missing folder";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(missing_folder), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("No such file"), std::string::npos) << error.what();
  }
}

// /dev/full accepts the open and refuses every write: the disk-full case.
TEST(CanvasOnAFullDisk, FinishReportsTheWriteFailure) {
  for (const auto format : {FileFormat::svg, FileFormat::pdf, FileFormat::png}) {
    SCOPED_TRACE(static_cast<int>(format));
    Canvas canvas("/dev/full", format, 300, 200);
    draw_sample(canvas);
    try {
      canvas.finish();
      FAIL() << "a write to a full disk passed";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("No space"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace kalven::figures
