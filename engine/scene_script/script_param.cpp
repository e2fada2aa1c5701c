/*
 * Linear lookup by name in a parameter list; where names repeat, the earliest entry wins.
 */
#include "engine/scene_script/script_param.h"

namespace vx::core {

ScriptParam *FindScriptParam(const ScriptParamList &parameters, const char *name) {
	for (ScriptParam *parameter : parameters)
		if (IsNamed(parameter->GetName(), name))
			return parameter;
	return nullptr;
}

} // namespace vx::core
