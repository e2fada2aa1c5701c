/*
 * Hands out the version and revision constants taken from the build headers.
 */
#include "engine/foundation/version.h"

#include "build_revision.h"
#include "build_version.h"

namespace vx {

const char *get_version_string() { return kBuildVersion; }
const char *get_build_sha() { return kBuildRevision; }

} // namespace vx
