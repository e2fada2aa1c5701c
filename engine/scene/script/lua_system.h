#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "engine/scene/script/script.h"
#include "engine/scene/script/script_param.h"
#include "engine/scene/script/script_system.h"
#include "engine/script/lua_vm.h"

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
	};
	enum Action : uint8_t { ActionRemove = 0, ActionAdd = 1 };
	static constexpr uint8_t PlacementLogic = 0;
	static constexpr uint8_t PlacementRender = 1;
	// The limit of one entry into a machine.
	static constexpr uint32_t kExecutionTimeLimitMs = 50;

	// Binds the engine module into a machine's state; start-up plugs the binding's in.
	using ModuleBinder = bool (*)(lua_State *L);
	static void SetModuleBinder(ModuleBinder binder);

	// One logic machine per physical core but one, at least one.
	explicit LuaSystem(core::ScriptEngineEnv *engine_env);
	// That many logic machines (at least one); for tests, which place scripts for any count.
	LuaSystem(core::ScriptEngineEnv *engine_env, uint32_t logic_count);
	~LuaSystem() override;

	// Before Open, Update logs that it cannot run and Commit does nothing at all (the system's
	// queued calls wait); the frame's work comes with the machines' tasks.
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

	uint32_t GetLogicCount() const { return uint32_t(logic.size()); }
	Context &GetLogicContext(uint32_t index) { return *logic[index]; }
	Context &GetRenderContext() { return render; }
	LogicDlgts &GetLogicDelegates(uint32_t index) { return logic_delegates[index]; }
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

	// The machine's error with the script that was running: on the script-error signal.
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

	mutable std::mutex lock;
	// By script: a save reads each script's placement once per parameter.
	std::unordered_map<const core::Script *, Placement> placements;
	vector<InitPending> system_pending;
	uint8_t round_robin = 0;
	std::vector<std::unique_ptr<Context>> logic;
	std::vector<LogicDlgts> logic_delegates;
	Object shared_table;
	core::MouseEvent mouse_event;
	Context render;
	bool handlers_connected = false;
};

} // namespace vx::script
