#include "engine/foundation/version.h"

#ifndef MORVANE_VERSION
#define MORVANE_VERSION "0.9.8"
#endif
#ifndef MORVANE_BUILD_SHA
#define MORVANE_BUILD_SHA "0000000000000000000000000000000000000000"
#endif

namespace vx {

const char *get_version_string() { return MORVANE_VERSION; }
const char *get_build_sha() { return MORVANE_BUILD_SHA; }

} // namespace vx
