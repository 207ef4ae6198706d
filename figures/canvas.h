// A drawing surface on a file: SVG, PDF or PNG, sized in points (1/72 inch).
#pragma once

#include <cairo.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kalven::figures {

enum class FileFormat { svg, pdf, png };

// The format named by a path's extension: ".svg", ".pdf" or ".png" in any
// letter case; none for any other extension or none at all.
std::optional<FileFormat> format_from_extension(std::string_view path);

// PNG pixel density: 2 pixels per point, that is 144 pixels per inch, so a
// 792 x 595 pt page becomes a 1584 x 1190 pixel image.
inline constexpr double kPngPixelsPerPoint = 2.0;

// A drawing surface on one file. Drawing is in points with the origin at the
// top left and y downwards, whatever the format (PNG is scaled to its pixel
// density here). The file is opened at construction and complete only after
// finish(); a Canvas destroyed unfinished leaves a partial file behind, which
// the caller (writing to a temporary name) discards.
// Failures throw std::runtime_error naming the file and the cause.
class Canvas {
 public:
  Canvas(const std::string& path, FileFormat format, double width_pt, double height_pt);
  Canvas(Canvas&&) noexcept;
  Canvas& operator=(Canvas&&) = delete;  // the surface writes through the sink it was made with
  ~Canvas();

  cairo_t* context();
  double width_pt() const { return width_pt_; }
  double height_pt() const { return height_pt_; }

  // PDF only: ends this page and starts another of the same size.
  // Throws std::logic_error for the other formats.
  void new_page();

  // Completes the drawing, writes and closes the file; throws on any write,
  // flush or close failure (a full disk, a vanished folder). Called once.
  void finish();

 private:
  struct FileSink;
  struct PixelBuffer;
  struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
  };
  struct ContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
  };

  std::string path_;
  FileFormat format_;
  double width_pt_;
  double height_pt_;
  std::unique_ptr<FileSink> sink_;  // declared before the surface: outlives it
  std::unique_ptr<PixelBuffer> pixels_;  // a PNG's image: outlives the surface drawn in it
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface_;
  std::unique_ptr<cairo_t, ContextDeleter> context_;
  bool finished_ = false;
};

}  // namespace kalven::figures
