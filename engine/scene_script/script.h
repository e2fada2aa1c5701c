#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/string.h"
#include "engine/reflection/type_value.h"
#include "engine/scene/nodes/component.h"
#include "engine/scene_script/script_param.h"
#include "engine/script/vm.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace vx {
class TypeRegistry;
}

namespace vx::core {

class ScriptSystem;

// A name and a value exchanged with a running script.
struct ScriptValue {
	string name;
	TypeValue value;
};

// A Lua script file attached to a node or to a scene. The component runs nothing: it carries the
// path, the exposed parameters, the values handed to the script before it runs, the handles of the
// script's environment and IsReady function in its machine, and the values the script publishes.
// The scene's script system instantiates it and keeps the handles, the flag and the state.
//
// Threads: Set, Expose, SetPath and SetRunOnMasterVM may be called from any thread; with a queue
// they only append to it. Get takes no lock: it sees what the last commit published. BlockingGet
// takes the hosting machine's lock.
class Script : public Component {
public:
	const string &GetPath() const { return path; }
	// Deferred; the applying body stores the path and re-attaches the script to the scene's
	// systems, which instantiate the new file.
	void SetPath(const string &new_path);
	// The list itself, for documents being read and single-threaded callers. While the script can
	// be instantiated on a worker (attached to a scene), read it with CopyParameters.
	ScriptParamList &GetParameters() { return parameters; }
	const ScriptParamList &GetParameters() const { return parameters; }
	// A copy of the list, each parameter with a reference of its own, taken under the list's lock:
	// the script system replaces the list on a worker when it instantiates the script.
	ScriptParamList CopyParameters() const;
	// Replaces the list under its lock. Parameters already in a list are never changed, so a
	// copy taken earlier stays as it was.
	void ReplaceParameters(const ScriptParamList &new_parameters);
	bool IsInitialized() const { return instantiated.load(); }

	// Hands a value to the running script: with a queue, written into the script's environment at
	// the queue's commit when a machine hosts the script then (else lost); without one, kept and
	// written after the chunk at the next instantiation.
	void Set(const char *name, const TypeValue &value);
	// A copy of the value the script last published under that name; empty when none.
	TypeValue Get(const char *name) const;
	// The script's global of that name read at once under its machine's lock; empty when no
	// machine hosts the script.
	TypeValue BlockingGet(const char *name) const;
	// Publishes a value for Get; deferred.
	void Expose(const char *name, const TypeValue &value);

	// The environment table's handle; empty before instantiation and after deletion.
	virtual script::Object GetEnv() const;
	// Failed after a failed instantiation; Ready for an empty path; otherwise what the script
	// system's IsReady call answers (NotReady while no system holds the script).
	ComponentState GetState() const override;

	// Written by the script system at instantiation and deletion.
	void SetEnvironment(const script::Object &environment);
	script::Object GetIsReadyFunction() const;
	void SetIsReadyFunction(const script::Object &function);
	void SetInitialized(bool initialized) { instantiated.store(initialized); }
	// The outcome of the last instantiation (what GetState starts from).
	ComponentState GetScriptState() const { return ComponentState(state.load()); }
	void SetScriptState(ComponentState new_state) { state.store(uint8_t(new_state)); }
	// The values given by Set while the script had no queue, in order; the list is emptied.
	array_list<ScriptValue> TakePendingValues();
	// The system hosting the script, when it is a script system.
	ScriptSystem *GetScriptSystem() const;

	// The applying bodies of the deferred operations.
	void CommitSetPath(string new_path);
	void CommitSet(ScriptValue value);
	void CommitExpose(ScriptValue value);

protected:
	// A null path gives an empty one.
	Script(const char *concrete_type_name, const char *path);
	~Script() override;

private:
	friend void RegisterScriptComponentTypes(TypeRegistry &registry);

	string path;
	// Guards the list (not the parameters, which are not changed once listed).
	mutable std::mutex parameters_lock;
	ScriptParamList parameters;
	// Guards the pending values and both handles, which the script system writes on a worker
	// while other threads read them.
	mutable std::mutex handles_lock;
	array_list<ScriptValue> pending_values;
	script::Object environment;
	script::Object is_ready_function;
	array_list<ScriptValue> exposed_values;
	std::atomic<bool> instantiated{false};
	std::atomic<uint8_t> state{uint8_t(Ready)};
};

// A script run by one of the logic machines of the scene's script system.
class LogicScript : public Script {
public:
	explicit LogicScript(const char *path = nullptr);

	const string &GetAspect() const override;
	bool GetRunOnMasterVM() const { return run_on_master_vm.load(); }
	// Deferred; the applying body stores the flag and re-attaches the script, so it is placed
	// again.
	void SetRunOnMasterVM(const bool &on_master);
	void CommitSetRunOnMasterVM(bool on_master);

private:
	std::atomic<bool> run_on_master_vm{true};
};

// A script run by the render machine of the scene's script system, inside the frames it draws.
class RenderScript : public Script {
public:
	explicit RenderScript(const char *path = nullptr);

	const string &GetAspect() const override;
};

} // namespace vx::core
