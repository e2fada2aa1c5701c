/*
 * Carries values between engine code and the machine that hosts a script. Setters defer their work
 * to Commit bodies, and a change of path or of the master flag ends by re-attaching the component.
 * CommitSet and BlockingGet touch the script's environment with its machine locked, while Get
 * reads a separate list that CommitExpose fills. One mutex guards the parameters, another the
 * handles and pending values.
 */
#include "engine/scene_script/script.h"

#include "engine/scene/deferred_setter.h"
#include "engine/scene_script/script_system.h"

namespace vx::core {

Script::Script(const char *concrete_type_name, const char *path)
    : Component(concrete_type_name), path(path), pending_values(), exposed_values() {
	pending_values.clear(true);
}

Script::~Script() = default;

void Script::SetPath(const string &new_path) { Defer(&Script::CommitSetPath, string(new_path)); }

void Script::CommitSetPath(string new_path) {
	path = new_path;
	ReattachToSystems();
}

ScriptParamList Script::CopyParameters() const {
	std::lock_guard<std::mutex> guard(parameters_lock);
	return parameters;
}

void Script::ReplaceParameters(const ScriptParamList &new_parameters) {
	ScriptParamList old;
	{
		std::lock_guard<std::mutex> guard(parameters_lock);
		old = std::move(parameters);
		parameters = new_parameters;
	}
	// The old list's references are released here, outside the lock.
}

// Null when no system holds the component and also when that system is of another kind, so callers
// test the result.
ScriptSystem *Script::GetScriptSystem() const { return dynamic_cast<ScriptSystem *>(GetSceneSystem()); }

void Script::Set(const char *name, const TypeValue &value) {
	ScriptValue pair{string(name), value};
	if (call_queue_mt *queue = GetCallQueue()) {
		QueueSetter(*queue, this, &Script::CommitSet, pair);
		return;
	}
	std::lock_guard<std::mutex> guard(handles_lock);
	pending_values.push_back(pair);
}

// The machine is looked up at commit, not when Set was called, so the value goes to whichever
// machine hosts the script by then.
void Script::CommitSet(ScriptValue pair) {
	ScriptSystem *system = GetScriptSystem();
	script::VM *vm = system ? system->GetComponentVM(this) : nullptr;
	// A script no machine hosts now loses the value.
	if (!vm || !system->LockMachineForScript(*vm))
		return;
	{
		// The inner scope drops this handle before the machine is unlocked.
		const script::Object env = GetEnv();
		if (env.IsValid())
			vm->SetValue(pair.name.text(), pair.value, &env);
	}
	system->UnlockMachine(*vm);
}

TypeValue Script::Get(const char *name) const {
	for (const ScriptValue &pair : exposed_values)
		if (IsNamed(pair.name, name))
			return pair.value;
	return TypeValue();
}

TypeValue Script::BlockingGet(const char *name) const {
	Script *self = const_cast<Script *>(this);
	ScriptSystem *system = GetScriptSystem();
	script::VM *vm = system ? system->GetComponentVM(self) : nullptr;
	if (!vm || !system->LockMachineForScript(*vm))
		return TypeValue();
	// Declared outside the scope below so that it outlives the environment handle, which must go
	// while the machine is still locked.
	TypeValue value;
	{
		const script::Object env = GetEnv();
		if (env.IsValid())
			value = vm->GetValue(name, &env);
	}
	system->UnlockMachine(*vm);
	return value;
}

void Script::Expose(const char *name, const TypeValue &value) {
	Defer(&Script::CommitExpose, ScriptValue{string(name), value});
}

// Replacing in place keeps one entry per name, which lets Get stop at its first match: exposing 10
// and then 7 under one name leaves a single entry holding 7.
void Script::CommitExpose(ScriptValue pair) {
	for (ScriptValue &exposed : exposed_values)
		if (exposed.name == pair.name) {
			exposed.value = pair.value;
			return;
		}
	exposed_values.push_back(pair);
}

script::Object Script::GetEnv() const {
	// The copy is made under the lock, so the caller's handle is unaffected when SetEnvironment
	// replaces the member.
	std::lock_guard<std::mutex> guard(handles_lock);
	return environment;
}

void Script::SetEnvironment(const script::Object &new_environment) {
	std::lock_guard<std::mutex> guard(handles_lock);
	environment = new_environment;
}

script::Object Script::GetIsReadyFunction() const {
	std::lock_guard<std::mutex> guard(handles_lock);
	return is_ready_function;
}

void Script::SetIsReadyFunction(const script::Object &function) {
	std::lock_guard<std::mutex> guard(handles_lock);
	is_ready_function = function;
}

array_list<ScriptValue> Script::TakePendingValues() {
	std::lock_guard<std::mutex> guard(handles_lock);
	array_list<ScriptValue> taken(std::move(pending_values));
	pending_values.clear(true);
	return taken;
}

// The order of the tests matters: a failure is reported even if the path is empty, and an empty
// path is Ready without any system.
ComponentState Script::GetState() const {
	if (GetScriptState() == Failed)
		return Failed;
	if (path.empty())
		return Ready;
	ScriptSystem *system = GetScriptSystem();
	if (!system)
		return NotReady;
	return system->CallScriptIsReady(const_cast<Script *>(this)) ? Ready : NotReady;
}

LogicScript::LogicScript(const char *path) : Script("vx::core::LogicScript", path) {}

const string &LogicScript::GetAspect() const {
	// Static because the caller receives a reference that must outlive the call.
	static const string aspect("LogicScript");
	return aspect;
}

void LogicScript::SetRunOnMasterVM(const bool &on_master) {
	Defer(&LogicScript::CommitSetRunOnMasterVM, bool(on_master));
}

void LogicScript::CommitSetRunOnMasterVM(bool on_master) {
	// Stored before re-attaching, so that the new placement sees the new flag.
	run_on_master_vm.store(on_master);
	ReattachToSystems();
}

RenderScript::RenderScript(const char *path) : Script("vx::core::RenderScript", path) {}

const string &RenderScript::GetAspect() const {
	static const string aspect("RenderScript");
	return aspect;
}

} // namespace vx::core
