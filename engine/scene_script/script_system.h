#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/signal.h"
#include "engine/foundation/string.h"
#include "engine/render_system/render_pass.h"
#include "engine/scene/scene_system.h"
#include "engine/scene_script/logic_delegates.h"
#include "engine/scene_script/mouse_event.h"
#include "engine/scene_script/script_engine_env.h"
#include "engine/scene_script/script_error.h"
#include "engine/script/vm.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx::gpu {
class RenderTarget;
class Texture;
} // namespace vx::gpu
namespace vx::render {
class PrimitiveLists;
class RenderSystem;
} // namespace vx::render

namespace vx::core {

class Scene;
class Script;

// Which runs a scene is in; a script runs only when the contexts it declares share a bit with its
// system's.
enum ScriptExecutionContext : uint32_t {
	ScriptContextStandalone = 1,
	ScriptContextEditor = 2,
	ScriptContextAll = 0xFFFFFFFF,
};

// The scene system that runs the scene's script components: the interface a scripting language
// implements, the signal its errors are reported on, the signal by which its logic machines
// publish their callbacks each frame, the engine environment of logic scripts and the execution
// context. Every implementation keeps the registered type "vx::core::ScriptSystem", by which
// GetScriptSystem finds it. Listed by a scene, the first script system of that scene reads the mouse
// at each frame's start and joins the scene's frames with its render hooks; every listing forwards
// the scene's collisions to its logic machines.
class ScriptSystem : public SceneSystem {
public:
	// One script function of one component, and the four lists of one logic machine (their own
	// header, so that the scene can listen to the logic signal).
	using LogicDelegate = ScriptDelegate;
	using LogicDlgts = LogicDelegates;
	// A parameter change an editor announced, delivered to the script by its machine.
	struct QueuedEditorSetParameter {
		shared_ptr<Script> component;
		string name;
	};
	using ScriptErrorSignal = Signal1<ScriptError>;
	// Emitted once per logic machine and frame, that machine locked, before its updates.
	using LogicSignal = Signal2<script::VM &, const LogicDlgts &>;

	// The environment may be null; a reference is held on it.
	explicit ScriptSystem(ScriptEngineEnv *engine_env);
	// Releases the environment, then the listeners of both signals.
	~ScriptSystem() override;

	// "Script".
	const string &GetAspect() const override;
	// Connects to the scene's frame signals (once per scene) and forwards its collisions to the
	// logic machines (once per listing); DetachScene undoes one listing.
	void AttachScene(Scene &scene) override;
	void DetachScene(Scene &scene) override;
	// A full collection in every machine, by the scene's first script system.
	void OnSceneCleared(Scene &scene) override;

	// The operations a language implements, in this order.
	virtual const string &GetImplementationName() const = 0;
	// Prepares the machines; the system is usable only after it answered true.
	virtual bool Open() = 0;
	// Releases the machines and every callback.
	virtual void Close() = 0;
	// A full collection in every machine.
	virtual void CollectGarbage() = 0;
	// The machine hosting an instantiated script; null when the script is not placed.
	virtual script::VM *GetComponentVM(Script *component) = 0;
	// Keeps the frame's mouse event for the scripts.
	virtual void SetMouseEvent(const MouseEvent &event) = 0;
	// Records that an editor changed the named parameter of the script.
	virtual void QueueEditorSetParameter(Script *component, const char *name) = 0;
	// The render hooks, listeners of the render system's frame signals during the frames this
	// system's scene draws, on the thread of its render step.
	virtual void OnBeginDrawFrame(render::RenderSystem &render_system);
	// True when the hook cleared the frame itself.
	virtual bool OnClearFrame(render::RenderSystem &render_system);
	virtual void OnEndDrawFrame(render::RenderSystem &render_system);
	virtual void OnEndRenderPass(render::RenderSystem &render_system, render::RenderPass::Pass pass);
	// The render system never emits its post-process signal: this runs only when called.
	virtual bool OnPostProcess(render::RenderSystem &render_system, const render::PrimitiveLists &lists,
	                           gpu::RenderTarget *target, gpu::Texture *color, gpu::Texture *depth);

	ScriptExecutionContext GetExecutionContext() const { return ScriptExecutionContext(execution_context.load()); }
	// At once; only scripts instantiated afterwards see it.
	void SetExecutionContext(ScriptExecutionContext context) { execution_context.store(uint32_t(context)); }
	ScriptErrorSignal &GetScriptErrorSignal() { return script_error_signal; }
	LogicSignal &GetLogicSignal() { return logic_signal; }
	ScriptEngineEnv *GetEngineEnv() const { return engine_env.get(); }

	// Queues QueueEditorSetParameter on this system's commit queue, holding the script.
	void NotifyEditorSetParameter(Script *component, const char *name);
	// False before the script was instantiated; then the boolean its IsReady function answers;
	// otherwise (no such function, an error, another kind of answer) whether its state is Ready.
	bool CallScriptIsReady(Script *component);

	// Connects the five render hooks to the render system's frame signals, or disconnects every
	// listener of this system from them: each frame its scene draws is bracketed with these.
	void ConnectRenderHooks(render::RenderSystem &render_system);
	void DisconnectRenderHooks(render::RenderSystem &render_system);

	// A machine's lock taken for this system's own work, known to this thread until released.
	void LockMachine(script::VM &vm);
	void UnlockMachine(script::VM &vm);
	// The lock taken to reach a script from outside its machine (BlockingGet, Set, IsReady). A
	// thread holding another machine of this system only takes it when it is free, since two
	// machines reaching each other's scripts would otherwise wait for each other for ever: false
	// then, and the script counts as not placed. Released with UnlockMachine.
	bool LockMachineForScript(script::VM &vm);

private:
	// One listing by a scene: the listener of the logic signal that forwards that scene's collisions.
	struct SceneListing {
		Scene *scene;
		void ForwardCollisions(script::VM &vm, const LogicDelegates &delegates);
	};

	bool IsListedBy(const Scene &scene) const;
	// At each frame's start, the frame's mouse for the scripts, also when it did not change.
	void OnSceneFrameBegin(Scene &scene);
	void OnSceneRenderAttach(Scene &scene, render::RenderSystem &render_system);
	void OnSceneRenderDetach(Scene &scene, render::RenderSystem &render_system);

	// Changed only by the driving thread, outside frames.
	std::vector<std::unique_ptr<SceneListing>> listings;
	ScriptErrorSignal script_error_signal;
	LogicSignal logic_signal;
	shared_ptr<ScriptEngineEnv> engine_env;
	std::atomic<uint32_t> execution_context{ScriptContextStandalone};
};

// The first system of the scene whose registered type is "vx::core::ScriptSystem"; null without one.
ScriptSystem *GetScriptSystem(const Scene &scene);

} // namespace vx::core
