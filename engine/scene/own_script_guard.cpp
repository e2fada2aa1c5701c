/*
 * Keeps a list per thread of the system and machine pairs held there, and answers each question by
 * scanning it. Being thread-local, it needs no lock, and a hold noted on one thread is unknown to
 * the others. Each release must come from the thread that noted the hold.
 */
#include "engine/scene/own_script_guard.h"

#include "engine/scene/scene.h"
#include "engine/scene/scene_system.h"

#include <cstddef>
#include <vector>

namespace vx::core {

namespace {

struct HeldMachine {
	const SceneSystem *system;
	const void *machine;
};
// The machines this thread holds through a scene system, innermost last.
thread_local std::vector<HeldMachine> held_machines;

} // namespace

void NoteMachineHeld(const SceneSystem &system, const void *machine) { held_machines.push_back({&system, machine}); }

void NoteMachineLetGo(const SceneSystem &system, const void *machine) {
	// Searches from the innermost hold and erases one entry, so a machine noted twice stays held
	// after one release: A, B, A becomes A, B. A pair that was never noted changes nothing.
	for (size_t i = held_machines.size(); i-- > 0;)
		if (held_machines[i].system == &system && held_machines[i].machine == machine) {
			held_machines.erase(held_machines.begin() + std::ptrdiff_t(i));
			return;
		}
}

bool HoldsAnotherMachineOf(const SceneSystem &system, const void *machine) {
	for (const HeldMachine &held : held_machines)
		if (held.system == &system && held.machine != machine)
			return true;
	return false;
}

bool RunsScriptOf(const SceneSystem &system) {
	for (const HeldMachine &held : held_machines)
		if (held.system == &system)
			return true;
	return false;
}

bool RunsScriptOf(const Scene &scene) {
	const auto &systems = scene.GetSystems();
	for (uint32_t i = 0; i < systems.size(); ++i)
		if (RunsScriptOf(*systems[i]))
			return true;
	return false;
}

} // namespace vx::core
