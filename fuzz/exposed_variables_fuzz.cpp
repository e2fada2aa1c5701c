// Reads the exposed variables of a scene script's source made of the input: any bytes, lines of
// any length and ending, comments opened and never closed, separators in every arrangement.
#include "engine/scene_script/lua_system.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// The source reaches the parser as the engine string of a file, which ends at its first NUL.
	const std::string text(reinterpret_cast<const char *>(data), size);
	vx::core::ScriptParamList parameters;
	vx::script::LuaSystem::ParseExposedVariables(vx::string(text.c_str()), parameters);
	for (vx::core::ScriptParam *parameter : parameters)
		if (!parameter || parameter->GetType().size() > size || parameter->GetName().size() > size)
			__builtin_trap();
	return 0;
}
