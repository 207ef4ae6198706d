// Must not compile: textio depends on core alone.
#include "analysis/horn.h"
