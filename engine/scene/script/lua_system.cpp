/*
 * Runs scene scripts on Lua machines, one or more for logic and one for rendering, each with its
 * own lock. Adding or removing a script only queues a request: logic requests go to
 * system_pending, render requests to the render machine's own list. Placements record the machine
 * a script lives on, and later calls find it through them. The member named lock guards
 * system_pending, round_robin, the placements and the mouse event. SetModuleBinder has to be
 * called before Open, and Open before Update.
 */
#include "engine/scene/script/lua_system.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/processor.h"
#include "engine/imgui/dear_imgui.h"
#include "engine/scene/script/script.h"

#include <lua.hpp>

#include <unordered_map>

namespace vx::script {

namespace {

// One binder serves every system in the process. While it is null, no machine can be opened.
LuaSystem::ModuleBinder module_binder = nullptr;

// Every open machine of every Lua script system, by its main state: dofile finds its machine, its
// system and the script running there through it.
struct OpenMachine {
	LuaSystem *system;
	LuaSystem::Context *context;
};
std::mutex open_machines_lock;
std::unordered_map<lua_State *, OpenMachine> open_machines;

} // namespace

void LuaSystem::SetModuleBinder(ModuleBinder binder) { module_binder = binder; }

// The key is the machine's main state, so the state of a coroutine finds nothing and gives null.
// The lock covers only the lookup and does not keep the returned system alive.
LuaSystem *LuaSystem::OfState(lua_State *L) {
	std::lock_guard<std::mutex> guard(open_machines_lock);
	auto found = open_machines.find(L);
	return found == open_machines.end() ? nullptr : found->second.system;
}

LuaSystem::LuaSystem(core::ScriptEngineEnv *engine_env) : ScriptSystem(engine_env), render("script|Render") {
	const uint32_t cores = get_system_core_count();
	// One logic machine fewer than there are cores, but at least one: 8 cores give 7, and 1 core
	// gives 1.
	Construct(cores > 1 ? cores - 1 : 1);
}

LuaSystem::LuaSystem(core::ScriptEngineEnv *engine_env, uint32_t logic_count)
    : ScriptSystem(engine_env), render("script|Render") {
	Construct(logic_count);
}

void LuaSystem::Construct(uint32_t logic_count) {
	// Placements hold the machine index in 8 bits.
	logic_count = logic_count < 1 ? 1 : logic_count > 256 ? 256 : logic_count;
	debug(format("LuaSystem configuration: %1 logic + 1 render VM").arg(logic_count).c_str());
	for (uint32_t i = 0; i < logic_count; ++i)
		logic.emplace_back(new Context(format("script|Logic[%1]").arg(i).c_str()));
	// Runs parallel to logic: entry i holds the delegates of machine i.
	logic_delegates.resize(logic_count);
}

// Closing also removes this system's entries from open_machines, which would otherwise point to a
// destroyed object.
LuaSystem::~LuaSystem() { Close(); }

void LuaSystem::Update(time dt) {
	if (!IsOpen()) {
		error("Cannot update LuaSystem, Open() was not called");
		return;
	}
	ScriptSystem::Update(dt);
}

void LuaSystem::Commit() {
	if (IsOpen())
		ScriptSystem::Commit();
}

const string &LuaSystem::GetImplementationName() const {
	static const string name("Lua");
	return name;
}

bool LuaSystem::OpenContext(Context &context) {
	LuaVM &vm = context.machine;
	vm.Lock();
	// Opening fails if the machine does not open, if no binder is set or if the binder returns
	// false. The binder is called with the machine locked.
	const bool opened = vm.Open() && module_binder && module_binder(vm.GetState());
	if (opened) {
		{
			// The registry lock is taken inside the machine lock, here and in CloseContext. Taking
			// them the other way round elsewhere could deadlock.
			std::lock_guard<std::mutex> guard(open_machines_lock);
			open_machines[vm.GetState()] = OpenMachine{this, &context};
		}
		vm.SetExecutionTimeLimit(kExecutionTimeLimitMs);
	}
	vm.Unlock();
	return opened;
}

bool LuaSystem::Open() {
	// Opening again would make new states under scripts placed in the old ones and connect the
	// error handler twice.
	if (IsOpen() || handlers_connected) {
		error("LuaSystem is open already: Close() it first");
		return false;
	}
	for (uint32_t i = 0; i < logic.size(); ++i)
		if (!OpenContext(*logic[i])) {
			error(format("Failed to open logic VM #%1").arg(i).c_str());
			return false;
		}
	if (!OpenContext(render)) {
		error("Failed to open render VM");
		return false;
	}
	// The shared table is created in machine 0, the one that scripts with GetRunOnMasterVM are
	// sent to.
	LuaVM &master = logic[0]->machine;
	master.Lock();
	shared_table = master.CreateEnvironment();
	master.Unlock();
	// The handlers are connected last, so OnMachineError hears nothing of errors raised while the
	// machines were opening.
	for (const std::unique_ptr<Context> &context : logic)
		context->machine.error_signal.Connect(this, &LuaSystem::OnMachineError);
	render.machine.error_signal.Connect(this, &LuaSystem::OnMachineError);
	handlers_connected = true;
	return true;
}

void LuaSystem::CloseContext(Context &context) {
	LuaVM &vm = context.machine;
	vm.Lock();
	if (lua_State *L = vm.GetState()) {
		std::lock_guard<std::mutex> guard(open_machines_lock);
		// The entry goes before the state is closed, so that OfState cannot find a dead state, or
		// a new one that reuses its address.
		open_machines.erase(L);
	}
	vm.Close();
	vm.Unlock();
}

void LuaSystem::Close() {
	// A first pass drops the delegates and the shared table of the logic machines while their Lua
	// states are still open. Only the second pass closes the states.
	for (uint32_t i = 0; i < logic.size(); ++i) {
		LuaVM &vm = logic[i]->machine;
		vm.Lock();
		LogicDlgts &delegates = logic_delegates[i];
		for (array_list<LogicDelegate> *list :
		     {&delegates.update, &delegates.end_draw_frame, &delegates.mouse_event, &delegates.on_collision})
			list->clear(true);
		if (i == 0)
			shared_table = Object();
		vm.Unlock();
	}
	for (const std::unique_ptr<Context> &context : logic) {
		context->machine.error_signal.DisconnectInstance(this);
		CloseContext(*context);
	}
	render.machine.error_signal.DisconnectInstance(this);
	CloseContext(render);
	handlers_connected = false;
}

void LuaSystem::CollectGarbage() {
	// The scene asks from inside its commit queue, whose lock a running script takes to queue a
	// deferred change: a machine busy now is left to its next collection instead of waited for.
	auto collect = [](LuaVM &vm) {
		if (!vm.TryLock())
			return;
		if (lua_State *L = vm.GetState())
			lua_gc(L, LUA_GCCOLLECT, 0);
		vm.Unlock();
	};
	for (const std::unique_ptr<Context> &context : logic)
		collect(context->machine);
	collect(render.machine);
}

void LuaSystem::AddComponent(core::Component *component) {
	// A component that already has a system is ignored, this one included, so adding a script
	// twice queues it once.
	if (!component || component->GetSceneSystem())
		return;
	core::Script *script = dynamic_cast<core::Script *>(component);
	if (!script)
		return;
	const string &aspect = component->GetAspect();
	if (aspect == "LogicScript") {
		uint8_t index = 0;
		{
			std::lock_guard<std::mutex> guard(lock);
			// The turn moves on even when the script then goes to machine 0. With 3 machines it
			// runs 1, 2, 0. The largest count, 256, still fits in 8 bits because the sum is taken
			// in 32 bits: 255 is followed by 0.
			round_robin = uint8_t((uint32_t(round_robin) + 1) % uint32_t(logic.size()));
			const auto *logic_script = dynamic_cast<core::LogicScript *>(script);
			index = logic_script && logic_script->GetRunOnMasterVM() ? 0 : round_robin;
			system_pending.push_back(InitPending{shared_ptr<core::Script>(script), ActionAdd, index});
		}
		SceneSystem::AddComponent(component);
	} else if (aspect == "RenderScript") {
		render.machine.Lock();
		render.pending.push_back(InitPending{shared_ptr<core::Script>(script), ActionAdd, 0});
		render.machine.Unlock();
		SceneSystem::AddComponent(component);
	}
}

void LuaSystem::RemoveComponent(core::Component *component) {
	if (!component || component->GetSceneSystem() != this)
		return;
	// The cast relies on AddComponent binding nothing but scripts to this system.
	core::Script *script = static_cast<core::Script *>(component);
	// A script without a placement gets logic machine 0 here, so its removal is queued in
	// system_pending, where logic additions go too.
	const Placement placement = GetOrInsertPlacement(script);
	if (placement.kind == PlacementLogic) {
		std::lock_guard<std::mutex> guard(lock);
		// The request holds a reference, so the script outlives its removal from the scene until
		// the request has been handled.
		system_pending.push_back(InitPending{shared_ptr<core::Script>(script), ActionRemove, placement.logic_index});
	} else {
		render.machine.Lock();
		render.pending.push_back(InitPending{shared_ptr<core::Script>(script), ActionRemove, 0});
		render.machine.Unlock();
	}
	SceneSystem::RemoveComponent(component);
}

vector<LuaSystem::InitPending> LuaSystem::TakeSystemPending() {
	// The list is moved out under the lock, so the caller can work through it without blocking
	// threads that add or remove scripts.
	std::lock_guard<std::mutex> guard(lock);
	vector<InitPending> taken(std::move(system_pending));
	return taken;
}

bool LuaSystem::FindPlacement(const core::Script *component, Placement &placement) const {
	std::lock_guard<std::mutex> guard(lock);
	const auto found = placements.find(component);
	if (found == placements.end())
		return false;
	placement = found->second;
	return true;
}

LuaSystem::Placement LuaSystem::GetOrInsertPlacement(core::Script *component) {
	std::lock_guard<std::mutex> guard(lock);
	// emplace leaves an existing entry as it is, so the default of logic machine 0 applies only to
	// a script not yet placed.
	return placements.emplace(component, Placement{component, PlacementLogic, 0}).first->second;
}

void LuaSystem::SetPlacement(core::Script *component, uint16_t placement) {
	// The low byte is the kind and the high byte the machine index: 0x0301 gives kind 1 and index
	// 3.
	const Placement value{component, uint8_t(placement & 0xFF), uint8_t(placement >> 8)};
	std::lock_guard<std::mutex> guard(lock);
	placements[component] = value;
}

void LuaSystem::RemovePlacement(const core::Script *component) {
	std::lock_guard<std::mutex> guard(lock);
	placements.erase(component);
}

// Gives null for a script that has no placement yet, and for an index beyond the logic machines.
LuaVM *LuaSystem::GetComponentVM(core::Script *component) {
	Placement placement;
	if (!FindPlacement(component, placement))
		return nullptr;
	if (placement.kind == PlacementRender)
		return &render.machine;
	return placement.logic_index < logic.size() ? &logic[placement.logic_index]->machine : nullptr;
}

void LuaSystem::SetMouseEvent(const core::MouseEvent &event) {
	std::lock_guard<std::mutex> guard(lock);
	mouse_event = event;
}

core::MouseEvent LuaSystem::GetMouseEvent() const {
	std::lock_guard<std::mutex> guard(lock);
	return mouse_event;
}

void LuaSystem::QueueEditorSetParameter(core::Script *component, const char *name) {
	const Placement placement = GetOrInsertPlacement(component);
	Context &context = placement.kind == PlacementRender || placement.logic_index >= logic.size()
	                       ? render
	                       : *logic[placement.logic_index];
	context.machine.Lock();
	// The name is copied into a string, so the caller's text need not outlive the call. The queue
	// is guarded by the machine's lock, not by the system's.
	context.editor_queue.push_back(QueuedEditorSetParameter{shared_ptr<core::Script>(component), string(name)});
	context.machine.Unlock();
}

void LuaSystem::DrawDebugPanel(render::RenderSystem &) {
	DearImGui *gui = GetDearImGui();
	if (!gui)
		return;
	gui->Text(format("Interpreter: %1").arg(logic[0]->machine.GetImplementationName()).c_str());
	gui->Text(format("VM count: %1 +1").arg(uint32_t(logic.size())).c_str());
	gui->Separator();
	// Each checkbox fills one cell. With 3 logic machines, they and the render box take exactly
	// one row of four.
	gui->Columns(4, nullptr, true);
	for (uint32_t i = 0; i < logic.size(); ++i) {
		logic[i]->debug = gui->Checkbox(format("Logic%1").arg(i).c_str(), logic[i]->debug);
		gui->NextColumn();
	}
	render.debug = gui->Checkbox("Render", render.debug);
	gui->NextColumn();
	// Back to one column, so that the panels drawn after this one keep the window's layout.
	gui->Columns(1, nullptr, false);
}

void LuaSystem::OnMachineError(VM &, const char *text, void *context) {
	// The void pointer must have been made from a core::Script pointer, so it is cast back to that
	// type first and only then converted to its base. A null context gives a null component.
	core::Component *component = static_cast<core::Script *>(context);
	GetScriptErrorSignal().Emit(core::ScriptError(component, string(text)));
}

} // namespace vx::script
