// The one typeface of every figure and sheet, DejaVu Sans (Debian's
// fonts-dejavu-core), loaded once from its file through FreeType: no font
// configuration is read or searched, which otherwise costs a figure a good
// part of its run.
#pragma once

#include <cairo.h>

namespace kalven::figures {

// The regular or bold face, loaded on first use and kept until
// release_font_caches(). Throws std::runtime_error when the font file
// cannot be loaded.
cairo_font_face_t* font_face(bool bold);

}  // namespace kalven::figures
