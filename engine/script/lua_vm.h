#pragma once

#include "engine/script/vm.h"

#include <cstdint>

struct lua_State;
struct lua_Debug;

namespace vx::script {

// The script machine over one LuaJIT state. Every state gets the standard libraries, the LuaSocket
// cores "socket.core" and "mime.core", the engine's print and dofile and a package loader that
// reads through the engine filesystem. Errors are logged as "On VM <name> - <error>" with the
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

	// Raw access: a metatable of the table is ignored.
	Object Get(int index, const Object &table) override;
	// Metamethods apply.
	Object Get(const char *name, const Object *table = nullptr) override;
	bool Set(int index, const Object &value, const Object &table) override;
	bool Set(const char *name, const Object &value, const Object *table = nullptr) override;

	bool Call(const Object &function, int count, const Object *arguments, Object *result = nullptr,
	          void *context = nullptr) override;

	// Code running longer than the limit in one entry into the machine is stopped with an error.
	// Such a machine runs without the JIT compiler, whose traces would not see the limit.
	void SetExecutionTimeLimit(uint32_t milliseconds);
	uint32_t GetExecutionTimeLimit() const { return time_limit; }
	void ResetExecutionTimer();

	// Pushes the handle's value; false, pushing nothing, for an empty or invalid handle (or a
	// handle of another state).
	bool PushObject(const Object &object);
	// Takes the error on top of the stack, pops it, logs it and keeps it as the last error.
	void ReportError();
	const char *GetLastError() const { return last_error.c_str() ? last_error.c_str() : ""; }

	lua_State *GetState() const { return state; }
	// The machine that owns the state (or one of its coroutines); null when none.
	static LuaVM *FromState(lua_State *L);

private:
	// A handle to the value on top of the stack, which is popped.
	Object TakeReference();
	static void TimeLimitHook(lua_State *L, lua_Debug *ar);

	lua_State *state = nullptr;
	string last_error;
	uint32_t start_time = 0;
	uint32_t time_limit = 1000;
	// Tells handles of this opening apart from those of an earlier opening at the same address.
	uint64_t generation = 0;
};

} // namespace vx::script
