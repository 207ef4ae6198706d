// Cairo and fontconfig keep the fonts they have loaded cached until the
// process ends. A program releases them once it has drawn its last text, so
// that a leak checker sees only what the drawing code itself leaks.
#pragma once

namespace kalven::figures {

// Releases cairo's and fontconfig's caches. Nothing may be drawn afterwards.
void release_font_caches();

}  // namespace kalven::figures
