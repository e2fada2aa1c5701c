#pragma once

namespace vx {

// The project version of the build, e.g. "0.9.8".
const char *get_version_string();
// The build revision: 40 hexadecimal characters taken from the source revision at build time.
const char *get_build_sha();

} // namespace vx
