#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "engine/scene_script/script.h"
#include "engine/scene_script/script_param.h"
#include "engine/scene_script/script_system.h"
#include "engine/script/lua_vm.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

struct lua_State;

namespace vx::core {
class Script;
}

namespace vx::script {

// The Lua script system of a scene: one render machine, whose scripts run inside the frames the
// scene draws, and N logic machines, updated by tasks of their own. Scripts are placed on the
// machines as the scene offers them and instantiated there in environments of their own.
//
// Scene scripts are trusted code, like the script the program runs: besides `this`, `engine` (logic
// scripts), `renderer` and `render_system` (render scripts), `_S` (logic machine 0) and `dofile`,
// their environment holds copies of vx, print, getmetatable, setmetatable, coroutine, pairs,
// ipairs, table, io, os, string, tostring, math, debug, package, type, bit, assert and loadstring,
// and dofile reads whatever the engine filesystem's mounts reach. It is no sandbox. It holds no
// pcall, error, require, tonumber, next, select, unpack or rawget: a scene script can neither raise
// an error on purpose nor load modules. Script files are source text; precompiled chunks are
// refused.
//
// Every frame, logic scripts get OnEditorSetParameter, OnCollision and Update on their machine's
// update task, EndDrawFrame and MouseEvent in the end-draw-frame hook; render scripts get their
// five callbacks in the render hooks. A callback that fails (an error, the time limit, a value
// that is no function) is reported once on the script-error signal and the script gets no further
// callback until it is added again; the other scripts keep theirs. A Setup that fails leaves the
// script without callbacks.
//
// Waits: with task workers the render step runs while the logic machines update, and the
// end-draw-frame hook takes each logic machine in turn. So a scene script never waits for another
// thread: reading another machine's script (BlockingGet, Set, IsReady) from inside a script takes
// that machine only when it is free and otherwise answers as if the script had no machine (an
// empty value, the value dropped, the script's own state); get or wait on a future that is not
// ready raises an error in the script instead of blocking (wait_for and is_ready stay).
//
// Garbage: every frame each machine steps its collector for at most 16 ms in a task of its own;
// in between the collector is left with a pause of 400 % (not stopped), so that a call allocating
// without bound is still collected while it runs.
//
// Threads: the placement table and the stored mouse event are read and written under one lock of
// the system (the scene's commit and update, the machines' tasks and readiness queries from any
// thread meet there); each machine's state, lists and queues are guarded by its own lock.
class LuaSystem : public core::ScriptSystem {
public:
	// An add (1) or remove (0) request for a script, holding it until handled.
	struct InitPending {
		shared_ptr<core::Script> component;
		uint8_t action = 0;
		uint8_t logic_index = 0;
	};
	// Which machine hosts a script: kind 0 a logic machine (of that index), kind 1 the render one.
	struct Placement {
		core::Script *component = nullptr;
		uint8_t kind = 0;
		uint8_t logic_index = 0;
	};
	struct Context {
		explicit Context(const char *name) : machine(name) {}
		LuaVM machine;
		vector<QueuedEditorSetParameter> editor_queue;
		vector<InitPending> pending;
		bool debug = false;
		// Walks over this machine's delegate lists in progress (on the thread holding its lock) and
		// the scripts that failed meanwhile: their callbacks leave once the outermost walk is over,
		// so that a failure never changes a list while it is walked.
		int walking = 0;
		std::vector<core::Script *> failed;
		// How many EndDrawFrame and MouseEvent callbacks a logic machine holds: the end-draw-frame
		// hook skips a machine without any, without waiting for its lock.
		std::atomic<uint32_t> end_frame_users{0};
		// Collection tasks run so far.
		std::atomic<uint32_t> collections{0};
	};
	// The callbacks of the render machine's scripts, at most one per component in each list.
	struct RenderDlgts {
		array_list<LogicDelegate> begin_draw_frame;
		array_list<LogicDelegate> clear_frame;
		array_list<LogicDelegate> end_draw_frame;
		array_list<LogicDelegate> end_render_pass;
		array_list<LogicDelegate> post_process;
	};
	enum Action : uint8_t { ActionRemove = 0, ActionAdd = 1 };
	static constexpr uint8_t PlacementLogic = 0;
	static constexpr uint8_t PlacementRender = 1;
	// The limit of one entry into a machine.
	static constexpr uint32_t kExecutionTimeLimitMs = 50;
	// The time a collection task may spend stepping its machine's collector (the step that crosses
	// it completes).
	static constexpr uint32_t kCollectionBudgetMs = 16;
	// The collector's pause in every machine, in percent: between collection tasks a machine starts
	// a cycle by itself only once its memory has grown to four times what the last cycle left
	// alive, so that a call allocating without bound is still collected while it runs.
	static constexpr int kCollectorPause = 400;

	// Binds the engine module into a machine's state; start-up plugs the binding's in.
	using ModuleBinder = bool (*)(lua_State *L);
	static void SetModuleBinder(ModuleBinder binder);

	// One logic machine per physical core but one, at least one.
	explicit LuaSystem(core::ScriptEngineEnv *engine_env);
	// That many logic machines (at least one); for tests, which place scripts for any count.
	LuaSystem(core::ScriptEngineEnv *engine_env, uint32_t logic_count);
	~LuaSystem() override;

	// Before Open, Update logs that it cannot run and Commit does nothing at all (the system's
	// queued calls wait). Update queues, in the update set, the task that adds and removes logic
	// scripts and, after it, one update task per logic machine; Commit queues the render machine's
	// collection task, then runs the system's queued calls.
	void Update(time dt) override;
	void Commit() override;
	// "Lua".
	const string &GetImplementationName() const override;
	// Opens every machine with the engine module and the time limit; false at the first that
	// fails, and for a system already open (Close first).
	bool Open() override;
	void Close() override;
	// A full collection in every machine that is free at the moment.
	void CollectGarbage() override;
	void AddComponent(core::Component *component) override;
	void RemoveComponent(core::Component *component) override;
	LuaVM *GetComponentVM(core::Script *component) override;
	void SetMouseEvent(const core::MouseEvent &event) override;
	void QueueEditorSetParameter(core::Script *component, const char *name) override;
	void DrawDebugPanel(render::RenderSystem &render_system) override;
	// The render hooks, on the thread of the render step: the render scripts added and removed,
	// editor changes and BeginDrawFrame; ClearFrame (true when a script answered true);
	// EndRenderPass with the pass; the render EndDrawFrame, then per logic machine EndDrawFrame
	// with the render system and MouseEvent with the stored event; PostProcess, whose scripts
	// answering true swap source and destination for the next one.
	void OnBeginDrawFrame(render::RenderSystem &render_system) override;
	bool OnClearFrame(render::RenderSystem &render_system) override;
	void OnEndDrawFrame(render::RenderSystem &render_system) override;
	void OnEndRenderPass(render::RenderSystem &render_system, render::RenderPass::Pass pass) override;
	bool OnPostProcess(render::RenderSystem &render_system, const render::PrimitiveLists &lists,
	                   gpu::RenderTarget *target, gpu::Texture *a, gpu::Texture *b) override;

	// The frame's tasks. The init task: under every logic machine's lock, the pending logic
	// scripts instantiated (their Update, EndDrawFrame, MouseEvent and OnCollision registered) or
	// deleted. The update of logic machine i: editor changes, the logic signal, every Update, then
	// the machine's collection task. A collection task: collector steps for at most the budget.
	void ProcessLogicInit();
	void UpdateLogicContext(uint32_t index);
	void RunGarbageCollection(Context &context);

	uint32_t GetLogicCount() const { return uint32_t(logic.size()); }
	Context &GetLogicContext(uint32_t index) { return *logic[index]; }
	Context &GetRenderContext() { return render; }
	LogicDlgts &GetLogicDelegates(uint32_t index) { return logic_delegates[index]; }
	RenderDlgts &GetRenderDelegates() { return render_delegates; }
	const Object &GetSharedTable() const { return shared_table; }
	core::MouseEvent GetMouseEvent() const;
	bool IsOpen() const { return render.machine.GetState() != nullptr; }
	// The add and remove requests for logic scripts, taken (the list is emptied).
	vector<InitPending> TakeSystemPending();
	// The placement of a script; false when no machine hosts it.
	bool FindPlacement(const core::Script *component, Placement &placement) const;

	// Instantiates the script in its machine (render machine: placement 1; logic machine i: i
	// times 256), under that machine's lock: true when its chunk ran and it belongs to the
	// system's execution context.
	static bool InstantiateScript(LuaSystem &system, LuaVM &vm, core::Script *component, uint16_t placement);
	// Deletes an instantiated script from its machine; false when it was not instantiated.
	static bool DeleteScript(LuaSystem &system, Context &context, core::Script *component);
	// Appends a parameter for each line «name = value --> type» of the source, in order.
	static void ParseExposedVariables(const string &source, core::ScriptParamList &out);

	// The machine's error with the script that was running: on the script-error signal; the
	// script then leaves every delegate list of that machine (after the walk in progress).
	void OnMachineError(VM &vm, const char *error, void *context);

private:
	void Construct(uint32_t logic_count);
	bool OpenContext(Context &context);
	void CloseContext(Context &context);
	// The placement of the script, appended as logic machine 0 when unknown.
	Placement GetOrInsertPlacement(core::Script *component);
	void SetPlacement(core::Script *component, uint16_t placement);
	void RemovePlacement(const core::Script *component);
	// The script system's dofile, run in the calling script's environment.
	static int DoFile(lua_State *L);
	// The system whose machine owns that main state; null when none.
	static LuaSystem *OfState(lua_State *L);

	// The context of the machine; null for a machine of another system.
	Context *ContextOf(const VM &vm);
	// Registers the callbacks a freshly instantiated script defines; removes a script from every
	// list of its machine (logic machine i, or the render machine for null logic delegates).
	void RegisterLogicDelegates(uint32_t index, core::Script *component);
	void RegisterRenderDelegates(core::Script *component);
	void RemoveDelegates(Context &context, const core::Script *component);
	// Calls each(delegate) for every pair of the list, in order; failures met meanwhile leave
	// their lists once the outermost walk of the machine is over.
	template <class F> void Walk(Context &context, const array_list<LogicDelegate> &list, F &&each);
	void BeginWalk(Context &context) { ++context.walking; }
	void EndWalk(Context &context);
	// Delivers and empties the machine's editor queue.
	void DeliverEditorChanges(Context &context);
	// Queues the machine's collection task (runs at once without workers).
	void QueueCollection(Context &context);

	mutable std::mutex lock;
	// By script: a save reads each script's placement once per parameter.
	std::unordered_map<const core::Script *, Placement> placements;
	vector<InitPending> system_pending;
	uint8_t round_robin = 0;
	std::vector<std::unique_ptr<Context>> logic;
	std::vector<LogicDlgts> logic_delegates;
	RenderDlgts render_delegates;
	Object shared_table;
	core::MouseEvent mouse_event;
	Context render;
	bool handlers_connected = false;
};

} // namespace vx::script
