/*
 * Cairo's caches are emptied before Fontconfig shuts down, because cached fonts may still hold
 * Fontconfig objects.
 */
#include "figures/font_caches.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace kalven::figures {

void release_font_caches() {
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace kalven::figures
