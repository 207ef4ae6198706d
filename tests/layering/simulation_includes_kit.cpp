// simulation/ knows nothing of kit: this include must not compile.
#include "kit/document.h"
