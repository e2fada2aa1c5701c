#include "engine/scene_script/lua_system.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/processor.h"
#include "engine/imgui/dear_imgui.h"
#include "engine/scene_script/script.h"

#include <lua.hpp>

#include <unordered_map>
#include <vector>

namespace vx::script {

namespace {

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

LuaSystem *LuaSystem::OfState(lua_State *L) {
	std::lock_guard<std::mutex> guard(open_machines_lock);
	auto found = open_machines.find(L);
	return found == open_machines.end() ? nullptr : found->second.system;
}

LuaSystem::LuaSystem(core::ScriptEngineEnv *engine_env) : ScriptSystem(engine_env), render("script|Render") {
	const uint32_t cores = get_system_core_count();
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
	logic_delegates.resize(logic_count);
}

LuaSystem::~LuaSystem() { Close(); }

const string &LuaSystem::GetImplementationName() const {
	static const string name("Lua");
	return name;
}

bool LuaSystem::OpenContext(Context &context) {
	LuaVM &vm = context.machine;
	vm.Lock();
	// A machine opened again keeps its limit from the first opening; binding the module is the
	// engine's own code, which the limit does not time.
	const bool opened = vm.Open() && module_binder && module_binder(vm.GetState());
	if (opened) {
		{
			std::lock_guard<std::mutex> guard(open_machines_lock);
			open_machines[vm.GetState()] = OpenMachine{this, &context};
		}
		vm.SetExecutionTimeLimit(kExecutionTimeLimitMs);
		// A script waiting for work of another thread could wait for ever: that thread may need
		// this machine (the end-draw-frame hook takes every logic machine in turn).
		vm.SetRefusesBlockingWaits(true);
		lua_gc(vm.GetState(), LUA_GCSETPAUSE, kCollectorPause);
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
	LuaVM &master = logic[0]->machine;
	master.Lock();
	shared_table = master.CreateEnvironment();
	master.Unlock();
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
		open_machines.erase(L);
	}
	vm.Close();
	vm.Unlock();
}

void LuaSystem::Close() {
	for (uint32_t i = 0; i < logic.size(); ++i) {
		LuaVM &vm = logic[i]->machine;
		vm.Lock();
		LogicDlgts &delegates = logic_delegates[i];
		for (array_list<LogicDelegate> *list :
		     {&delegates.update, &delegates.end_draw_frame, &delegates.mouse_event, &delegates.on_collision})
			list->clear(true);
		logic[i]->end_frame_users.store(0);
		logic[i]->failed.clear();
		if (i == 0)
			shared_table = Object();
		vm.Unlock();
	}
	// The render scripts' handles go with their state too: a later Open makes new states, and
	// scripts are instantiated again only when they are added again.
	render.machine.Lock();
	for (array_list<LogicDelegate> *list :
	     {&render_delegates.begin_draw_frame, &render_delegates.clear_frame, &render_delegates.end_draw_frame,
	      &render_delegates.end_render_pass, &render_delegates.post_process})
		list->clear(true);
	render.failed.clear();
	render.machine.Unlock();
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
	core::Script *script = static_cast<core::Script *>(component);
	const Placement placement = GetOrInsertPlacement(script);
	if (placement.kind == PlacementLogic) {
		std::lock_guard<std::mutex> guard(lock);
		system_pending.push_back(InitPending{shared_ptr<core::Script>(script), ActionRemove, placement.logic_index});
	} else {
		render.machine.Lock();
		render.pending.push_back(InitPending{shared_ptr<core::Script>(script), ActionRemove, 0});
		render.machine.Unlock();
	}
	SceneSystem::RemoveComponent(component);
}

vector<LuaSystem::InitPending> LuaSystem::TakeSystemPending() {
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
	return placements.emplace(component, Placement{component, PlacementLogic, 0}).first->second;
}

void LuaSystem::SetPlacement(core::Script *component, uint16_t placement) {
	const Placement value{component, uint8_t(placement & 0xFF), uint8_t(placement >> 8)};
	std::lock_guard<std::mutex> guard(lock);
	placements[component] = value;
}

void LuaSystem::RemovePlacement(const core::Script *component) {
	std::lock_guard<std::mutex> guard(lock);
	placements.erase(component);
}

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

void LuaSystem::OnMachineError(VM &vm, const char *text, void *context) {
	core::Script *script = static_cast<core::Script *>(context);
	GetScriptErrorSignal().Emit(core::ScriptError(script, string(text)));
	Context *machine = script ? ContextOf(vm) : nullptr;
	if (!machine)
		return;
	// The failing call holds the machine. Its script leaves the lists at once, or once the walk
	// in progress is over: the other scripts of the list are still called, and callbacks
	// registered after a failed Setup leave with the others.
	vm.Lock();
	if (machine->walking > 0)
		machine->failed.push_back(script);
	else
		RemoveDelegates(*machine, script);
	vm.Unlock();
}

LuaSystem::Context *LuaSystem::ContextOf(const VM &vm) {
	if (&vm == &render.machine)
		return &render;
	for (const std::unique_ptr<Context> &context : logic)
		if (&vm == &context->machine)
			return context.get();
	return nullptr;
}

void LuaSystem::EndWalk(Context &context) {
	if (--context.walking > 0 || context.failed.empty())
		return;
	std::vector<core::Script *> failed;
	failed.swap(context.failed);
	for (core::Script *script : failed)
		RemoveDelegates(context, script);
}

namespace {

using Delegate = core::ScriptSystem::LogicDelegate;

// The pair of the component, replaced or appended.
void InsertDelegate(array_list<Delegate> &list, core::Script *component, const Object &function) {
	for (Delegate &delegate : list)
		if (delegate.component == component) {
			delegate.function = function;
			return;
		}
	list.push_back(Delegate{component, function});
}

void EraseDelegate(array_list<Delegate> &list, const core::Script *component) {
	for (uint32_t i = 0; i < list.size(); ++i)
		if (list[i].component == component) {
			list.erase(i);
			return;
		}
}

// The script's value of each name (a value that is not a function is kept all the same: calling
// it fails as that script's error) into the list of the same place.
template <size_t N>
void RegisterNamed(LuaVM &vm, core::Script *component, const char *const (&names)[N],
                   array_list<Delegate> *const (&lists)[N]) {
	const Object env = component->GetEnv();
	for (size_t i = 0; i < N; ++i) {
		const Object function = vm.Get(names[i], &env);
		if (function.IsValid() && !function.IsNull())
			InsertDelegate(*lists[i], component, function);
	}
}

} // namespace

void LuaSystem::RegisterLogicDelegates(uint32_t index, core::Script *component) {
	Context &context = *logic[index];
	LogicDlgts &delegates = logic_delegates[index];
	RegisterNamed(context.machine, component, {"Update", "EndDrawFrame", "MouseEvent", "OnCollision"},
	              {&delegates.update, &delegates.end_draw_frame, &delegates.mouse_event, &delegates.on_collision});
	context.end_frame_users.store(delegates.end_draw_frame.size() + delegates.mouse_event.size());
}

void LuaSystem::RegisterRenderDelegates(core::Script *component) {
	RenderDlgts &delegates = render_delegates;
	RegisterNamed(render.machine, component,
	              {"BeginDrawFrame", "ClearFrame", "EndDrawFrame", "EndRenderPass", "PostProcess"},
	              {&delegates.begin_draw_frame, &delegates.clear_frame, &delegates.end_draw_frame,
	               &delegates.end_render_pass, &delegates.post_process});
}

void LuaSystem::RemoveDelegates(Context &context, const core::Script *component) {
	// Out of every list: a failure noted meanwhile no longer concerns a later life of the script.
	std::erase(context.failed, component);
	if (&context == &render) {
		for (array_list<LogicDelegate> *list :
		     {&render_delegates.begin_draw_frame, &render_delegates.clear_frame, &render_delegates.end_draw_frame,
		      &render_delegates.end_render_pass, &render_delegates.post_process})
			EraseDelegate(*list, component);
		return;
	}
	for (uint32_t i = 0; i < logic.size(); ++i)
		if (logic[i].get() == &context) {
			LogicDlgts &delegates = logic_delegates[i];
			for (array_list<LogicDelegate> *list :
			     {&delegates.update, &delegates.end_draw_frame, &delegates.mouse_event, &delegates.on_collision})
				EraseDelegate(*list, component);
			context.end_frame_users.store(delegates.end_draw_frame.size() + delegates.mouse_event.size());
		}
}

} // namespace vx::script
