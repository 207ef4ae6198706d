#include "figures/fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>
#include <string>

#include "figures/font_caches.h"

namespace kalven::figures {
namespace {

// Where fonts-dejavu-core installs the faces (Debian and its derivatives).
constexpr const char* kRegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct LoadedFonts {
  FT_Library library = nullptr;
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* bold = nullptr;
};

LoadedFonts& fonts() {
  static LoadedFonts loaded;
  return loaded;
}

const cairo_user_data_key_t kFreeTypeFaceKey{};

// A cairo face over a FreeType face, which it frees when cairo lets the face go.
cairo_font_face_t* load(FT_Library library, const char* path) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, path, 0, &face) != 0) throw std::runtime_error(std::string("cannot load the font ") + path);
  cairo_font_face_t* cairo_face = cairo_ft_font_face_create_for_ft_face(face, 0);
  const cairo_status_t status = cairo_font_face_set_user_data(
      cairo_face, &kFreeTypeFaceKey, face, [](void* ft_face) { FT_Done_Face(static_cast<FT_Face>(ft_face)); });
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(cairo_face);
    FT_Done_Face(face);
    throw std::runtime_error(std::string("cannot load the font ") + path);
  }
  return cairo_face;
}

}  // namespace

cairo_font_face_t* font_face(bool bold) {
  LoadedFonts& loaded = fonts();
  if (loaded.library == nullptr) {
    if (FT_Init_FreeType(&loaded.library) != 0) throw std::runtime_error("cannot start FreeType");
    loaded.regular = load(loaded.library, kRegularFontPath);
    loaded.bold = load(loaded.library, kBoldFontPath);
  }
  return bold ? loaded.bold : loaded.regular;
}

void release_font_caches() {
  LoadedFonts& loaded = fonts();
  if (loaded.library != nullptr) {
    cairo_font_face_destroy(loaded.regular);
    cairo_font_face_destroy(loaded.bold);
  }
  // Cairo's caches hold the last references to the faces: resetting them
  // frees the faces, and with them the FreeType faces, before the library goes.
  cairo_debug_reset_static_data();
  if (loaded.library != nullptr) FT_Done_FreeType(loaded.library);
  loaded = {};
}

}  // namespace kalven::figures
