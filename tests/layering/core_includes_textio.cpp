// Must not compile: core is the lowest layer.
#include "textio/console.h"
