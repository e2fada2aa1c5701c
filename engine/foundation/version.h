#pragma once

namespace vx {

// "0.9.8".
const char *get_version_string();
// The build revision: 40 hexadecimal characters fixed when the build is configured.
const char *get_build_sha();

} // namespace vx
