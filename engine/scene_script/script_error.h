#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/scene/nodes/component.h"

namespace vx::core {

// An error raised by a scene script: the script component that failed and the error's text. The
// record outlives the failing script in signal listeners and in Lua, so it holds the component
// weakly: once the component is gone, GetComponent answers null.
struct ScriptError {
	ScriptError() = default;
	ScriptError(Component *component, const string &error) : component(component), error(error) {}

	shared_ptr<Component> GetComponent() const { return component.lock(); }

	// Null when the error belongs to no script, and in a record made by a script.
	weak_ptr<Component> component;
	string error;
};

} // namespace vx::core
