/*
 * Ties script machines to scenes, leaving the machine work itself to the language implementation.
 * Attaching a scene subscribes to its frame signals and adds a listing that passes the scene's
 * collisions on through the logic signal. The scene handlers act only when this is the scene's
 * first script system, so a second one does not repeat the work. Calls into a script from outside
 * lock its machine through a per-thread record of held machines, which decides between waiting for
 * a lock and merely trying it.
 */
#include "engine/scene_script/script_system.h"

#include "engine/foundation/stored_call.h"
#include "engine/input/input_system.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_system.h"
#include "engine/scene/scene.h"
#include "engine/scene_script/scene_collision_forwarding.h"
#include "engine/scene_script/script.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace vx::core {

namespace {

// The machines this thread locked through a script system, innermost last.
struct HeldMachine {
	const ScriptSystem *system;
	const script::VM *vm;
};
// Shared by all script systems on the thread, hence the system in each entry. A machine locked
// twice has two entries.
thread_local std::vector<HeldMachine> held_machines;

} // namespace

ScriptSystem::ScriptSystem(ScriptEngineEnv *engine_env)
    : SceneSystem("vx::core::ScriptSystem"), engine_env(engine_env) {}

ScriptSystem::~ScriptSystem() {
	engine_env.reset();
	script_error_signal.DisconnectAll();
	logic_signal.DisconnectAll();
	// A scene holds its systems: none that listed this one is left.
}

const string &ScriptSystem::GetAspect() const {
	static const string aspect("Script");
	return aspect;
}

ScriptSystem *GetScriptSystem(const Scene &scene) {
	// The lookup goes by registered type name, so the cast also gives null for a system of another
	// class under that name.
	return dynamic_cast<ScriptSystem *>(scene.GetSystemOfType("vx::core::ScriptSystem"));
}

void ScriptSystem::AttachScene(Scene &scene) {
	// Tested before the new listing is added; afterwards it would always be true and the frame
	// signals would never be connected.
	if (!IsListedBy(scene)) {
		scene.GetFrameBeginSignal().Connect(this, &ScriptSystem::OnSceneFrameBegin);
		scene.GetRenderAttachSignal().Connect(this, &ScriptSystem::OnSceneRenderAttach);
		scene.GetRenderDetachSignal().Connect(this, &ScriptSystem::OnSceneRenderDetach);
	}
	// Each listing is allocated on its own because the signal keeps its address, which must
	// survive growth of the vector.
	listings.push_back(std::make_unique<SceneListing>(SceneListing{&scene}));
	logic_signal.Connect(listings.back().get(), &SceneListing::ForwardCollisions);
}

void ScriptSystem::DetachScene(Scene &scene) {
	auto last = std::find_if(listings.rbegin(), listings.rend(),
	                         [&](const std::unique_ptr<SceneListing> &listing) { return listing->scene == &scene; });
	if (last == listings.rend())
		return;
	// Disconnected while the listing still exists, since the erase below destroys the listener.
	logic_signal.DisconnectInstance(last->get());
	// Turns the reverse iterator into a forward one to the same element: for listings A, B, A,
	// detaching A finds index 2, and next().base() is index 2 as well.
	listings.erase(std::next(last).base());
	// Checked after the erase, so the frame signals stay connected while another listing of the
	// scene remains.
	if (!IsListedBy(scene)) {
		scene.GetFrameBeginSignal().DisconnectInstance(this);
		scene.GetRenderAttachSignal().DisconnectInstance(this);
		scene.GetRenderDetachSignal().DisconnectInstance(this);
	}
}

bool ScriptSystem::IsListedBy(const Scene &scene) const {
	return std::any_of(listings.begin(), listings.end(),
	                   [&](const std::unique_ptr<SceneListing> &listing) { return listing->scene == &scene; });
}

void ScriptSystem::OnSceneCleared(Scene &scene) {
	if (GetScriptSystem(scene) == this)
		CollectGarbage();
}

void ScriptSystem::SceneListing::ForwardCollisions(script::VM &vm, const LogicDelegates &delegates) {
	// The qualification is needed: unqualified, the name would find this member, not the free
	// function.
	core::ForwardCollisions(*scene, vm, delegates);
}

void ScriptSystem::OnSceneFrameBegin(Scene &scene) {
	if (GetScriptSystem(scene) != this)
		return;
	input::System *input = GetInputSystem();
	if (input::Device *mouse = input ? input->GetDevice("mouse") : nullptr)
		SetMouseEvent(ReadMouseEvent(*mouse));
}

void ScriptSystem::OnSceneRenderAttach(Scene &scene, render::RenderSystem &render_system) {
	if (GetScriptSystem(scene) == this)
		ConnectRenderHooks(render_system);
}

void ScriptSystem::OnSceneRenderDetach(Scene &scene, render::RenderSystem &render_system) {
	if (GetScriptSystem(scene) == this)
		DisconnectRenderHooks(render_system);
}

void ScriptSystem::OnBeginDrawFrame(render::RenderSystem &) {}
bool ScriptSystem::OnClearFrame(render::RenderSystem &) { return false; }
void ScriptSystem::OnEndDrawFrame(render::RenderSystem &) {}
void ScriptSystem::OnEndRenderPass(render::RenderSystem &, render::RenderPass::Pass) {}
bool ScriptSystem::OnPostProcess(render::RenderSystem &, const render::PrimitiveLists &, gpu::RenderTarget *,
                                 gpu::Texture *, gpu::Texture *) {
	return false;
}

void ScriptSystem::NotifyEditorSetParameter(Script *component, const char *name) {
	using call = member_call2<void, ScriptSystem, Script *, const char *>;
	// The call runs later, so it takes a reference on the script and a copy of the name, whose
	// buffer may be gone by then.
	commit_queue.queue(static_cast<stored_call_rval<void> *>(
	    new call(this, &ScriptSystem::QueueEditorSetParameter, shared_ptr<Script>(component), string(name))));
}

namespace {

bool IsCallable(const script::Object &function) { return function.IsValid() && !function.IsNull(); }

} // namespace

bool ScriptSystem::CallScriptIsReady(Script *component) {
	if (!component || !component->IsInitialized())
		return false;
	// Without a callable IsReady no machine is looked up or locked, and the script's state
	// answers.
	script::VM *vm = IsCallable(component->GetIsReadyFunction()) ? GetComponentVM(component) : nullptr;
	if (vm && LockMachineForScript(*vm)) {
		bool answered = false, ready = false;
		{
			// Handles of the machine's values are made and dropped while it is held.
			const script::Object function = component->GetIsReadyFunction();
			// Fetched again under the lock, because deleting the script clears the function while
			// holding it.
			script::Object result;
			if (IsCallable(function) && vm->Call(function, 0, nullptr, &result)) {
				const TypeValue value = vm->GetValue(result);
				// Only a real boolean counts; a script returning 1 is treated as not having
				// answered.
				if (!value.IsEmpty() && value.GetType() == TypeOf<bool>()) {
					answered = true;
					ready = *value.Get<bool>();
				}
			}
		}
		UnlockMachine(*vm);
		if (answered)
			return ready;
	}
	// A script that failed to instantiate is also marked initialized, but its state is Failed, so
	// this gives false.
	return component->GetScriptState() == Ready;
}

void ScriptSystem::ConnectRenderHooks(render::RenderSystem &render_system) {
	render_system.begin_draw_frame_signal.Connect(this, &ScriptSystem::OnBeginDrawFrame);
	render_system.clear_frame_signal.Connect(this, &ScriptSystem::OnClearFrame);
	render_system.end_draw_frame_signal.Connect(this, &ScriptSystem::OnEndDrawFrame);
	render_system.end_render_pass_signal.Connect(this, &ScriptSystem::OnEndRenderPass);
	render_system.post_process_signal.Connect(this, &ScriptSystem::OnPostProcess);
}

void ScriptSystem::DisconnectRenderHooks(render::RenderSystem &render_system) {
	render_system.begin_draw_frame_signal.DisconnectInstance(this);
	render_system.clear_frame_signal.DisconnectInstance(this);
	render_system.end_draw_frame_signal.DisconnectInstance(this);
	render_system.end_render_pass_signal.DisconnectInstance(this);
	render_system.post_process_signal.DisconnectInstance(this);
}

void ScriptSystem::LockMachine(script::VM &vm) {
	vm.Lock();
	held_machines.push_back({this, &vm});
}

bool ScriptSystem::LockMachineForScript(script::VM &vm) {
	bool holds_another = false;
	// Holding the requested machine itself does not count: a thread holding only A waits for A,
	// but only tries for B.
	for (const HeldMachine &held : held_machines)
		holds_another |= held.system == this && held.vm != &vm;
	if (holds_another) {
		if (!vm.TryLock())
			return false;
	} else {
		vm.Lock();
	}
	held_machines.push_back({this, &vm});
	return true;
}

void ScriptSystem::UnlockMachine(script::VM &vm) {
	// Removes just the innermost entry, so an outer lock of the same machine stays on record.
	for (size_t i = held_machines.size(); i-- > 0;)
		if (held_machines[i].system == this && held_machines[i].vm == &vm) {
			held_machines.erase(held_machines.begin() + std::ptrdiff_t(i));
			break;
		}
	vm.Unlock();
}

} // namespace vx::core
