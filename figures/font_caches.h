// Cairo keeps the fonts it has loaded cached until the process ends, and
// figures keeps its one typeface (fonts.h). A program releases them once it
// has drawn its last text, so that a leak checker sees only what the drawing
// code itself leaks.
#pragma once

namespace kalven::figures {

// Releases cairo's font caches and the loaded faces. Nothing may be drawn
// afterwards, unless the faces are loaded again by drawing.
void release_font_caches();

}  // namespace kalven::figures
