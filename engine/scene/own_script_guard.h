#pragma once

// A scene's own scripts never drive that scene's frame: its update or commit runs them, so a wait
// for it from one of them would wait for itself, and an update or commit begun there would end or
// tangle the step in progress. These tell the frame steps and their Lua wrappers when the calling
// thread runs such a script. The system that runs scripts records here each machine it holds on
// this thread, so the core answers without knowing what a script system is.
namespace vx::core {

class Scene;
class SceneSystem;

// Recorded when a system's script machine is locked on this thread, and let go when unlocked;
// holds nest, innermost last.
void NoteMachineHeld(const SceneSystem &system, const void *machine);
void NoteMachineLetGo(const SceneSystem &system, const void *machine);
// Whether this thread holds a machine of the system other than that one.
bool HoldsAnotherMachineOf(const SceneSystem &system, const void *machine);

// Whether the calling thread holds a machine of that system (a script system's update or render
// hook runs one of its scripts here); false for any other system.
bool RunsScriptOf(const SceneSystem &system);
// The same for any system of the scene.
bool RunsScriptOf(const Scene &scene);

} // namespace vx::core
