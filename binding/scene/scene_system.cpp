// The Lua class SceneSystem: the base of every scene system class. Systems come from their own
// classes or from the scene; a script may also drive one step by step.
#include "binding/foundation/foundation_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {
namespace {

using core::SceneSystem;

void UpdateByZero(SceneSystem &system) { system.Update(time::Zero); }

using SceneSystemClass = Class<SceneSystem,
                               Method<"GetAspect", &SceneSystem::GetAspect>,
                               Overloads<"Update", Form<&SceneSystem::Update>, Form<&UpdateByZero>>,
                               Method<"WaitUpdate", &SceneSystem::WaitUpdate, Defaults<true>>,
                               Method<"Commit", &SceneSystem::Commit>,
                               Method<"WaitCommit", &SceneSystem::WaitCommit, Defaults<true>>,
                               Method<"GetDebugVisuals", &SceneSystem::GetDebugVisuals>,
                               Method<"SetDebugVisuals", &SceneSystem::SetDebugVisuals>>;

} // namespace

ClassRecord &scene_system_class = SceneSystemClass::record;

} // namespace vx::binding
