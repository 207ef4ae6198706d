// Must not compile: simulation depends on fabrication and analysis, never on kit.
#include "kit/document.h"
