// Must not compile: analysis lies below synthesis and does not see its headers.
#include "synthesis/sizing.h"
