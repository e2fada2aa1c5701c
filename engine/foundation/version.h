#pragma once

namespace vx {

// "0.9.8".
const char *get_version_string();
// The build revision: 40 hexadecimal characters taken from the source revision at build time.
const char *get_build_sha();

} // namespace vx
