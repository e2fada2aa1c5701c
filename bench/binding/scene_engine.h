#pragma once

// The engine services a scene benchmark's Lua state needs, set up once per process: the log, the
// reflected basic, math and scene types, and the component factory with the core components.

#include "engine/foundation/log.h"
#include "engine/navigation/navigation_registration.h"
#include "engine/scene_script/script_types.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/scene_types.h"

namespace bench {

inline void SetUpSceneEngine() {
	static const bool done = [] {
		vx::SetLogSystem(new vx::log_system);
		vx::TypeRegistry &registry = vx::GetTypeRegistry();
		vx::RegisterBasicTypes(registry);
		vx::RegisterMathTypes(registry);
		vx::core::RegisterSceneTypes(registry);
		vx::core::RegisterSceneScriptTypes(registry);
		vx::core::RegisterNavigationTypes(registry);
		auto *factory = new vx::core::ComponentFactory;
		vx::core::SetComponentFactory(factory);
		vx::core::RegisterCoreComponents(*factory);
		vx::core::RegisterSceneScriptComponents(*factory);
		vx::core::RegisterNavigationComponents(*factory);
		return true;
	}();
	(void)done;
}

} // namespace bench
