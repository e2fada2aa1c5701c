#pragma once

#include "engine/foundation/string.h"

namespace vx::input {

// What the input system lists of one device: the id GetDevice accepts and a display name.
struct DeviceDesc {
	string id;
	string name;
};

} // namespace vx::input
