#include "figures/canvas.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <png.h>
#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>
#include <stdexcept>

namespace kalven::figures {

std::optional<FileFormat> format_from_extension(std::string_view path) {
  const auto dot = path.find_last_of('.');
  const auto slash = path.find_last_of('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
  std::string extension(path.substr(dot));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".svg") return FileFormat::svg;
  if (extension == ".pdf") return FileFormat::pdf;
  if (extension == ".png") return FileFormat::png;
  return std::nullopt;
}

// The open file cairo writes into. Cairo only learns that a write failed;
// the sink keeps the system's reason so the message can name it.
struct Canvas::FileSink {
  std::FILE* file = nullptr;
  int write_error = 0;  // errno of the first failed write, 0 while all succeeded

  ~FileSink() {
    if (file != nullptr) std::fclose(file);
  }

  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
    return static_cast<FileSink*>(closure)->write(data, length);
  }

  cairo_status_t write(const unsigned char* data, std::size_t length) {
    if (write_error != 0) return CAIRO_STATUS_WRITE_ERROR;
    if (std::fwrite(data, 1, length, file) != length) {
      write_error = errno != 0 ? errno : EIO;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  // Flushes and closes; the errno of the failure, or 0.
  int close() {
    int error = write_error;
    if (std::fflush(file) != 0 && error == 0) error = errno;
    if (std::fclose(file) != 0 && error == 0) error = errno;
    file = nullptr;
    return error;
  }
};

// A PNG's pixels, mapped with MAP_POPULATE: the kernel hands over every page
// zeroed in one call, where a buffer from malloc takes one page fault per
// 4 kB page as it is first painted (perf: a fifth of a figure's whole run).
struct Canvas::PixelBuffer {
  explicit PixelBuffer(std::size_t bytes)
      : size(bytes), data(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0)) {}
  ~PixelBuffer() {
    if (data != MAP_FAILED) ::munmap(data, size);
  }
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;
  std::size_t size;
  void* data;
};

namespace {

[[noreturn]] void fail(const std::string& path, std::string_view cause) {
  throw std::runtime_error("cannot write figure '" + path + "': " + std::string(cause));
}

// zlib's fastest level: a figure's flat colours compress nearly as well as
// at the default level, in a fraction of the time (the default level made
// PNG encoding half of a figure's whole run).
constexpr int kPngCompressionLevel = 1;

// Where libpng's output goes: a cairo-style write function and its closure.
struct PngOutput {
  cairo_write_func_t write;
  void* closure;
};

void png_write_to_sink(png_structp png, png_bytep data, png_size_t length) {
  const auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
  if (output->write(output->closure, data, static_cast<unsigned int>(length)) != CAIRO_STATUS_SUCCESS)
    png_error(png, "write failed");
}

void png_flush_nothing(png_structp) {}

// libpng's errors end the write through its jump buffer; the caller reports
// the failure once, so libpng prints nothing of its own.
[[noreturn]] void png_fail_quietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warn_nothing(png_structp, png_const_charp) {}

// Writes an opaque RGB24 image as an 8-bit RGB PNG; false when a write fails.
bool write_rgb_png(cairo_surface_t* image, PngOutput output) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &png_fail_quietly, &png_warn_nothing);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* pixels = cairo_image_surface_get_data(image);
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &output, &png_write_to_sink, &png_flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kPngCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // cairo keeps a pixel as one native-endian 32-bit word, 0x00RRGGBB.
    const auto* words = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<png_byte>(words[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(words[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(words[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Canvas::Canvas(const std::string& path, FileFormat format, double width_pt, double height_pt)
    : path_(path), format_(format), width_pt_(width_pt), height_pt_(height_pt), sink_(std::make_unique<FileSink>()) {
  if (!(width_pt > 0.0 && height_pt > 0.0)) fail(path_, "the page size must be positive");
  errno = 0;
  sink_->file = std::fopen(path_.c_str(), "wb");
  if (sink_->file == nullptr) fail(path_, std::strerror(errno));

  switch (format_) {
    case FileFormat::svg:
      surface_.reset(cairo_svg_surface_create_for_stream(&FileSink::write, sink_.get(), width_pt, height_pt));
      break;
    case FileFormat::pdf:
      surface_.reset(cairo_pdf_surface_create_for_stream(&FileSink::write, sink_.get(), width_pt, height_pt));
      break;
    case FileFormat::png: {
      // An image in memory, written out as PNG by finish().
      const int width = static_cast<int>(std::ceil(width_pt * kPngPixelsPerPoint));
      const int height = static_cast<int>(std::ceil(height_pt * kPngPixelsPerPoint));
      const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
      if (stride < 0) fail(path_, "the image is too large");
      pixels_ = std::make_unique<PixelBuffer>(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
      if (pixels_->data == MAP_FAILED) fail(path_, std::strerror(errno));
      surface_.reset(cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels_->data), CAIRO_FORMAT_RGB24,
                                                         width, height, stride));
      break;
    }
  }
  if (const auto status = cairo_surface_status(surface_.get()); status != CAIRO_STATUS_SUCCESS)
    fail(path_, cairo_status_to_string(status));
  context_.reset(cairo_create(surface_.get()));
  if (format_ == FileFormat::png) {
    // An opaque white page, as the vector formats show on screen and paper.
    cairo_set_source_rgb(context_.get(), 1.0, 1.0, 1.0);
    cairo_paint(context_.get());
    cairo_scale(context_.get(), kPngPixelsPerPoint, kPngPixelsPerPoint);
  }
}

Canvas::Canvas(Canvas&&) noexcept = default;

Canvas::~Canvas() = default;

cairo_t* Canvas::context() { return context_.get(); }

void Canvas::new_page() {
  if (format_ != FileFormat::pdf) throw std::logic_error("only a PDF figure has pages: '" + path_ + "'");
  cairo_show_page(context_.get());
}

void Canvas::finish() {
  if (finished_) throw std::logic_error("figure already finished: '" + path_ + "'");
  finished_ = true;
  if (const auto status = cairo_status(context_.get()); status != CAIRO_STATUS_SUCCESS)
    fail(path_, cairo_status_to_string(status));
  context_.reset();
  if (format_ == FileFormat::png) {
    cairo_surface_flush(surface_.get());
    if (!write_rgb_png(surface_.get(), {&FileSink::write, sink_.get()}) && sink_->write_error == 0) fail(path_, "PNG encoding failed");
  } else {
    cairo_surface_finish(surface_.get());
    const auto status = cairo_surface_status(surface_.get());
    if (status != CAIRO_STATUS_SUCCESS && sink_->write_error == 0) fail(path_, cairo_status_to_string(status));
  }
  surface_.reset();
  if (const int error = sink_->close(); error != 0) fail(path_, std::strerror(error));
}

}  // namespace kalven::figures
