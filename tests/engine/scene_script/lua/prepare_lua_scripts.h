#pragma once

// What the Lua script system needs of the process once, as start-up does it: the reflected types
// its values travel as, the machines' value conversions and the engine module's binding.

#include "binding/runtime/script_value_conversion.h"
#include "binding/vx_module.h"
#include "engine/reflection/basic_types.h"
#include "engine/navigation/navigation_registration.h"
#include "engine/scene_script/script_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_types.h"
#include "engine/renderer/gpu_types.h"
#include "engine/scene/scene_types.h"
#include "engine/scene_script/lua_system.h"

#include <mutex>

namespace vx::test {

inline void PrepareLuaScripts() {
	static std::once_flag once;
	std::call_once(once, [] {
		TypeRegistry &registry = GetTypeRegistry();
		RegisterBasicTypes(registry);
		RegisterMathTypes(registry);
		gpu::RegisterGpuTypes(registry);
		render::RegisterRenderTypes(registry);
		core::RegisterSceneTypes(registry);
		core::RegisterSceneScriptTypes(registry);
		core::RegisterNavigationTypes(registry);
		script::InstallScriptValueConversion();
		script::LuaSystem::SetModuleBinder(script::BindEngineModule);
	});
}

} // namespace vx::test
