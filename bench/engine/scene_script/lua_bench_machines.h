#pragma once

// What the Lua script system's benchmarks need of the process once, as start-up does it: the
// reflected types, the machines' value conversions and the engine module's binding; and an
// in-memory folder "bench/" of the engine filesystem for their scripts.

#include "binding/runtime/script_value_conversion.h"
#include "binding/vx_module.h"
#include "engine/io/filesystem.h"
#include "engine/navigation/navigation_registration.h"
#include "engine/scene_script/script_types.h"
#include "engine/io/memory_driver.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/scene_types.h"
#include "engine/scene_script/lua_system.h"

namespace vx::bench {

inline io::Filesystem &LuaBenchFiles() {
	static io::Filesystem *files = [] {
		TypeRegistry &registry = GetTypeRegistry();
		RegisterBasicTypes(registry);
		RegisterMathTypes(registry);
		core::RegisterSceneTypes(registry);
		core::RegisterSceneScriptTypes(registry);
		core::RegisterNavigationTypes(registry);
		script::InstallScriptValueConversion();
		script::LuaSystem::SetModuleBinder(script::BindEngineModule);
		auto *filesystem = new io::Filesystem;
		SetFilesystem(filesystem);
		filesystem->Mount(new io::Memory, "bench/");
		return filesystem;
	}();
	return *files;
}

} // namespace vx::bench
