#pragma once

#include "engine/foundation/string.h"

namespace vx::core {

class Component;

// An error raised by a scene script: the component whose script failed and the error's text.
struct ScriptError {
	Component *component = nullptr;
	string message;
};

} // namespace vx::core
