#pragma once

#include "engine/script/lua_state_memory.h"
#include "engine/script/vm.h"

#include <cstdint>

struct lua_State;
struct lua_Debug;

namespace vx::script {

// The script machine over one LuaJIT state. Every state gets the standard libraries, the LuaSocket
// cores "socket.core" and "mime.core", the engine's print, dofile and os.exit and a package loader
// that reads through the engine filesystem. Errors are logged as "On VM <name> - <error>" with the
// traceback and emitted on the error signal. A machine still open when destroyed is closed.
class LuaVM : public VM {
public:
	explicit LuaVM(const char *name = nullptr);
	~LuaVM() override;

	using VM::Get;
	using VM::GetValue;
	using VM::Set;
	using VM::SetValue;

	bool Execute(const char *code, const char *chunk_name = nullptr, void *context = nullptr) override;
	// False only when the state cannot be created; the machine then stays closed.
	bool Open() override;
	// Handles still alive afterwards no longer touch the state.
	void Close() override;
	const char *GetImplementationName() const override;

	Object CreateNull() override;
	Object CreateEnvironment() override;
	Object CreateTable() override;
	Object CreateArray() override;

	TypeValue GetValue(const Object &object, const char *type_name = nullptr) override;
	Object CreateValue(const TypeValue &value) override;
	// The values CreateValue makes of a string (up to its first zero byte), an int and a bool,
	// made without looking up their reflected types.
	Object CreateString(const char *text);
	Object CreateInteger(int value);
	Object CreateBoolean(bool value);

	// Raw access: a metatable of the table is ignored.
	Object Get(int index, const Object &table) override;
	// Metamethods apply.
	Object Get(const char *name, const Object *table = nullptr) override;
	bool Set(int index, const Object &value, const Object &table) override;
	bool Set(const char *name, const Object &value, const Object *table = nullptr) override;

	bool Call(const Object &function, int count, const Object *arguments, Object *result = nullptr,
	          void *context = nullptr) override;

	// Code running longer than the limit in one entry into the machine is stopped with an error.
	// Such a machine runs without the JIT compiler, whose traces would not see the limit, and its
	// scripts can neither turn the compiler back on nor replace the hook. The limit holds from the
	// call on, across Close and Open.
	void SetExecutionTimeLimit(uint32_t milliseconds);
	uint32_t GetExecutionTimeLimit() const { return time_limit; }
	bool HasExecutionTimeLimit() const { return time_limited; }
	void ResetExecutionTimer();

	// os.exit: the running chunk is stopped (no handler of the script can hold it) and the code is
	// kept for the machine's owner, which ends the run. Execute and Call then answer false without
	// an error line. The request is forgotten when the next outermost entry begins.
	void RequestExit(int code);
	// The error text that unwinds the stopped chunk.
	static constexpr const char *kExitMessage = "os.exit ends the run";
	bool IsExitRequested() const { return exit_requested; }
	// True while a stopped chunk unwinds (after the limit fired or os.exit was called).
	bool IsStopping() const { return stop != StopReason::None; }
	int GetExitCode() const { return exit_code; }

	// The machine's scripts may not wait for a future that is not ready: the bound futures raise an
	// error instead, since the thread that would make it ready may be waiting for this machine.
	void SetRefusesBlockingWaits(bool refuses) { refuses_blocking_waits = refuses; }
	bool RefusesBlockingWaits() const { return refuses_blocking_waits; }

	// Runs code under the chunk name with the arguments as its "..."; otherwise as Execute.
	bool ExecuteWithArguments(const char *code, const char *chunk_name, int count, const Object *arguments,
	                          void *context = nullptr);

	// Pushes the handle's value; false, pushing nothing, for an empty or invalid handle (or a
	// handle of another state).
	bool PushObject(const Object &object);
	// A handle to the value on top of the stack, which is popped; empty when the machine is closed.
	Object PopObject();
	// Takes the error on top of the stack, pops it, logs it and keeps it as the last error.
	void ReportError();
	const char *GetLastError() const { return last_error.text(); }

	lua_State *GetState() const { return state; }
	// The machine that owns the state (or one of its coroutines); null when none.
	static LuaVM *FromState(lua_State *L);
	// True while code of the machine runs (inside Execute or Call, at any depth): its state must
	// then stay open. Read under the machine's lock.
	bool IsRunning() const { return entry_depth > 0; }

private:
	// Why the running chunk is being stopped: once stopped, it stays stopped until the outermost
	// entry into the machine returns.
	enum class StopReason { None, TimeLimit, Exit };

	// A handle to the value on top of the stack, which is popped.
	Object TakeReference();
	static void TimeLimitHook(lua_State *L, lua_Debug *ar);
	// Installs the time-limit hook and keeps the JIT off, when the machine has a limit.
	void ApplyTimeLimit();
	// Raises the stop's error from every instruction until the chunk has unwound.
	void Stop(StopReason reason, const string &message);
	// The chunk has unwound: the hook returns to the limit's pace (or goes) and the JIT comes back
	// on for a machine without a limit.
	void EndStop();
	// Brackets one entry into the machine; Leave reports a failed run and answers whether it ran.
	void Enter(void *context);
	bool Leave(int status, void *context);
	// Pushes the handles' values; nil for a handle that cannot be pushed.
	void PushArguments(int count, const Object *arguments);
	// Loads the code and calls it protected with the arguments already pushed above it.
	int LoadAndCall(const char *code, const char *chunk_name, int count, int handler);
	// Calls the field access already pushed (function and count arguments) protected; outside an
	// entry the time limit counts from this call.
	int TimedAccess(int count);

	lua_State *state = nullptr;
	LuaStateMemory memory;
	string last_error;
	uint32_t start_time = 0;
	bool timer_started = false;
	// Registry references of the names "debug" and "traceback".
	int debug_name = 0;
	int traceback_name = 0;
	uint32_t time_limit = 1000;
	bool time_limited = false;
	StopReason stop = StopReason::None;
	string stop_message;
	bool exit_requested = false;
	bool refuses_blocking_waits = false;
	int exit_code = 0;
	// Entries into the machine in progress (the engine may call back into a running script).
	int entry_depth = 0;
	// True while Get or Set runs metamethods outside any entry.
	bool accessing = false;
	// Tells handles of this opening apart from those of an earlier opening at the same address.
	uint64_t generation = 0;
};

} // namespace vx::script
