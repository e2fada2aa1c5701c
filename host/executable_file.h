#pragma once

#include "engine/foundation/string.h"

namespace vx::core {

// The absolute path of the running program as the system knows it; empty when it cannot tell.
string GetExecutableFile();

} // namespace vx::core
