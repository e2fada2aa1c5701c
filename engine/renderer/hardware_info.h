#pragma once

#include "engine/foundation/string.h"

namespace vx::gpu {

// What the graphics API calls its device; empty until the back end first opens.
struct HardwareInfo {
	string name;
	string vendor;
};

} // namespace vx::gpu
