// The Lua class SceneSystem: the base of every scene system class. Systems come from their own
// classes or from the scene; a script may also drive one step by step.
#include "binding/foundation/foundation_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "binding/scene/scene_types.h"
#include "engine/scene/own_script_guard.h"
#include "engine/script/lua_environment.h"

namespace vx::binding {
namespace {

using core::SceneSystem;

void UpdateByZero(SceneSystem &system) { system.Update(time::Zero); }

// A script of the system waiting for the system's own step would wait for itself.
// The state comes before the flag, whose default the declaration fills last.
template <bool (SceneSystem::*Wait)(bool)> bool WaitChecked(SceneSystem &system, lua_State *L, bool block) {
	if (core::RunsScriptOf(system)) {
		PushErrorString(L,
		                "Error in vx::core::SceneSystem::%s, a script of this system is running: it would wait "
		                "for itself",
		                Wait == &SceneSystem::WaitUpdate ? "WaitUpdate" : "WaitCommit");
		RaiseTop(L);
	}
	const bool ended = (system.*Wait)(block);
	// A scene script that ran meanwhile may have asked os.exit to end the run.
	script::EndRunWhenHandedExit(L);
	return ended;
}

using SceneSystemClass = Class<SceneSystem,
                               Method<"GetAspect", &SceneSystem::GetAspect>,
                               Overloads<"Update", Form<&SceneSystem::Update>, Form<&UpdateByZero>>,
                               Method<"WaitUpdate", &WaitChecked<&SceneSystem::WaitUpdate>, Defaults<true>>,
                               Method<"Commit", &SceneSystem::Commit>,
                               Method<"WaitCommit", &WaitChecked<&SceneSystem::WaitCommit>, Defaults<true>>,
                               Method<"GetDebugVisuals", &SceneSystem::GetDebugVisuals>,
                               Method<"SetDebugVisuals", &SceneSystem::SetDebugVisuals>>;

} // namespace

ClassRecord &scene_system_class = SceneSystemClass::record;

} // namespace vx::binding
