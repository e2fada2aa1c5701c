#include "engine/foundation/version.h"

#include "build_revision.h"

namespace vx {

const char *get_version_string() { return "0.9.8"; }
const char *get_build_sha() { return kBuildRevision; }

} // namespace vx
