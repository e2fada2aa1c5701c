#include "engine/script/lua_vm.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/string.h"
#include "engine/foundation/time.h"
#include "engine/script/lua_environment.h"
#include "engine/script/lua_object_impl.h"
#include "engine/script/lua_state_map.h"
#include "engine/script/lua_value_conversion.h"

#include <cstring>
#include <lua.hpp>
#include <luajit.h>

namespace vx::script {
namespace {

constexpr const char *kInterpreterName = "Lua 5.1.4";
constexpr int kInterpreterVersion = 501;
constexpr int kHookInstructionCount = 1000;

// Registry key of the machine pointer: found from any coroutine of the state.
const char kMachineKey = 0;

uint32_t NowMs() { return static_cast<uint32_t>(time::now_ms()); }

// Pushes debug.traceback, or nothing when a script removed it; returns the handler's index or 0.
// The names come interned from the registry, so that finding the handler hashes no text.
int PushTraceback(lua_State *L, int debug_name, int traceback_name) {
	lua_rawgeti(L, LUA_REGISTRYINDEX, debug_name);
	lua_gettable(L, LUA_GLOBALSINDEX);
	if (lua_istable(L, -1)) {
		lua_rawgeti(L, LUA_REGISTRYINDEX, traceback_name);
		lua_gettable(L, -2);
		lua_remove(L, -2);
		if (lua_isfunction(L, -1))
			return lua_gettop(L);
	}
	lua_pop(L, 1);
	return 0;
}

// Field access with metamethods, run protected so that a failing metamethod cannot end the
// process. The table (or nil for the globals) and, for a store, the value are on the stack.
struct FieldAccess {
	const char *name;
	bool store;
	bool globals;
	int reference;
};

// Called with the access record, then the operands.
int AccessField(lua_State *L) {
	auto *access = static_cast<FieldAccess *>(lua_touserdata(L, 1));
	lua_remove(L, 1);
	// Stack: table, [value].
	if (access->globals) {
		lua_remove(L, 1);
		if (access->store)
			lua_setglobal(L, access->name);
		else {
			lua_getglobal(L, access->name);
			access->reference = luaL_ref(L, LUA_REGISTRYINDEX);
		}
		return 0;
	}
	if (access->store)
		lua_setfield(L, 1, access->name);
	else {
		lua_getfield(L, 1, access->name);
		access->reference = luaL_ref(L, LUA_REGISTRYINDEX);
	}
	return 0;
}

} // namespace

LuaVM::LuaVM(const char *name) : VM(name) {}

// Owners close their machine first; a state left open would otherwise outlive its machine in the
// state map.
LuaVM::~LuaVM() { Close(); }

const char *LuaVM::GetImplementationName() const { return kInterpreterName; }

LuaVM *LuaVM::FromState(lua_State *L) {
	if (!L)
		return nullptr;
	lua_pushlightuserdata(L, const_cast<char *>(&kMachineKey));
	lua_rawget(L, LUA_REGISTRYINDEX);
	auto *machine = static_cast<LuaVM *>(lua_touserdata(L, -1));
	lua_pop(L, 1);
	return machine;
}

bool LuaVM::Open() {
	if (state)
		Close();
	state = memory.NewState();
	if (!state)
		return false;
	lua_pushliteral(state, "debug");
	debug_name = luaL_ref(state, LUA_REGISTRYINDEX);
	lua_pushliteral(state, "traceback");
	traceback_name = luaL_ref(state, LUA_REGISTRYINDEX);
	PrepareLuaEnvironment(state);
	lua_pushlightuserdata(state, const_cast<char *>(&kMachineKey));
	lua_pushlightuserdata(state, this);
	lua_rawset(state, LUA_REGISTRYINDEX);
	stop = StopReason::None;
	exit_requested = false;
	entry_depth = 0;
	ApplyTimeLimit();
	ResetExecutionTimer();
	generation = AddOpenState(state, this);
	return true;
}

void LuaVM::Close() {
	if (!state)
		return;
	RemoveOpenState(state);
	memory.Close(state);
	state = nullptr;
	memory.Release();
}

void LuaVM::ReportError() {
	const char *text = lua_tostring(state, -1);
	last_error = text_or_empty(text);
	lua_pop(state, 1);
	last_error = format("On VM %1 - %2").arg(GetName()).arg(last_error);
	error(last_error.c_str());
}

void LuaVM::Enter(void *context) {
	SetExecutionContext(context);
	// The limit counts from the outermost entry: calls back into the machine do not renew it.
	if (entry_depth++ == 0) {
		// A stop raised outside any entry (a metamethod run by Get or Set) ends here.
		EndStop();
		exit_requested = false;
		ResetExecutionTimer();
	}
}

bool LuaVM::Leave(int status, void *context) {
	if (status != 0) {
		if (exit_requested)
			lua_pop(state, 1); // not an error: the owner ends the run
		else {
			ReportError();
			error_signal.Emit(*this, GetLastError(), context);
		}
	}
	if (--entry_depth == 0)
		EndStop();
	SetExecutionContext(nullptr);
	return status == 0 && !exit_requested;
}

void LuaVM::EndStop() {
	if (stop == StopReason::None)
		return;
	stop = StopReason::None;
	stop_message = string();
	if (time_limited)
		ApplyTimeLimit();
	else {
		lua_sethook(state, nullptr, 0, 0);
		luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
	}
}

int LuaVM::LoadAndCall(const char *code, const char *chunk_name, int count, int handler) {
	const int status = luaL_loadbuffer(state, code, strlen(code), chunk_name ? chunk_name : code);
	if (status != 0) {
		// The message goes below the arguments, which are dropped.
		lua_insert(state, -1 - count);
		lua_pop(state, count);
		return status;
	}
	lua_insert(state, -1 - count);
	return lua_pcall(state, count, LUA_MULTRET, handler);
}

bool LuaVM::Execute(const char *code, const char *chunk_name, void *context) {
	return ExecuteWithArguments(code, chunk_name, 0, nullptr, context);
}

bool LuaVM::ExecuteWithArguments(const char *code, const char *chunk_name, int count, const Object *arguments,
                                 void *context) {
	if (!state || !code)
		return false;
	const int top = lua_gettop(state);
	Enter(context);
	const int handler = PushTraceback(state, debug_name, traceback_name);
	PushArguments(count, arguments);
	const bool ran = Leave(LoadAndCall(code, chunk_name, count, handler), context);
	lua_settop(state, top);
	return ran;
}

void LuaVM::PushArguments(int count, const Object *arguments) {
	for (int i = 0; i < count; ++i)
		if (!PushObject(arguments[i]))
			lua_pushnil(state);
}

bool LuaVM::Call(const Object &function, int count, const Object *arguments, Object *result, void *context) {
	if (!state || !function.IsValid() || function.IsNull())
		return false;
	const int top = lua_gettop(state);
	Enter(context);
	const int handler = PushTraceback(state, debug_name, traceback_name);
	if (!PushObject(function)) {
		lua_settop(state, top);
		Leave(0, context);
		return false;
	}
	PushArguments(count, arguments);
	const int status = lua_pcall(state, count, result ? 1 : 0, handler);
	if (status == 0 && result)
		*result = TakeReference();
	const bool ran = Leave(status, context);
	lua_settop(state, top);
	return ran;
}

Object LuaVM::PopObject() { return state ? TakeReference() : Object(); }

Object LuaVM::TakeReference() {
	const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
	return Object(new LuaObjectImpl(state, generation, reference));
}

bool LuaVM::PushObject(const Object &object) {
	auto *impl = static_cast<LuaObjectImpl *>(object.GetImpl());
	if (!state || !impl || !impl->IsValid() || impl->GetState() != state || impl->GetGeneration() != generation)
		return false;
	lua_rawgeti(state, LUA_REGISTRYINDEX, impl->GetRef());
	return true;
}

Object LuaVM::CreateNull() {
	if (!state)
		return Object();
	lua_pushnil(state);
	return TakeReference();
}

Object LuaVM::CreateEnvironment() {
	if (!state)
		return Object();
	lua_createtable(state, 0, 0);
	lua_pushstring(state, kInterpreterName);
	lua_setfield(state, -2, "interpreter_name");
	lua_pushinteger(state, kInterpreterVersion);
	lua_setfield(state, -2, "interpreter_version");
	return TakeReference();
}

Object LuaVM::CreateTable() {
	if (!state)
		return Object();
	lua_createtable(state, 0, 0);
	return TakeReference();
}

Object LuaVM::CreateArray() { return CreateTable(); }

TypeValue LuaVM::GetValue(const Object &object, const char *type_name) {
	TypeValue value;
	if (!PushObject(object))
		return value;
	if (auto convert = GetLuaValueConversion().to_type_value)
		convert(state, value, -1, type_name);
	lua_pop(state, 1);
	return value;
}

Object LuaVM::CreateValue(const TypeValue &value) {
	auto convert = GetLuaValueConversion().to_lua;
	if (!state || !convert || !convert(state, value))
		return Object();
	return TakeReference();
}

Object LuaVM::CreateString(const char *text) {
	if (!state)
		return Object();
	lua_pushstring(state, text_or_empty(text));
	return TakeReference();
}

Object LuaVM::CreateInteger(int value) {
	if (!state)
		return Object();
	lua_pushinteger(state, value);
	return TakeReference();
}

Object LuaVM::CreateBoolean(bool value) {
	if (!state)
		return Object();
	lua_pushboolean(state, value);
	return TakeReference();
}

Object LuaVM::Get(int index, const Object &table) {
	if (!PushObject(table))
		return Object(new LuaObjectImpl(state, generation));
	// Raw access needs a table; any other value reads as nothing.
	if (!lua_istable(state, -1)) {
		lua_pop(state, 1);
		return Object(new LuaObjectImpl(state, generation));
	}
	lua_rawgeti(state, -1, index);
	Object element = TakeReference();
	lua_pop(state, 1);
	return element;
}

Object LuaVM::Get(const char *name, const Object *table) {
	if (!state || !name)
		return Object(new LuaObjectImpl(state, generation));
	FieldAccess access{name, false, table == nullptr, LuaObjectImpl::kNoRef};
	const int top = lua_gettop(state);
	lua_pushcfunction(state, AccessField);
	lua_pushlightuserdata(state, &access);
	if (table ? PushObject(*table) : (lua_pushnil(state), true)) {
		if (TimedAccess(2) != 0)
			access.reference = LuaObjectImpl::kNoRef;
	}
	lua_settop(state, top);
	return Object(new LuaObjectImpl(state, generation, access.reference));
}

bool LuaVM::Set(int index, const Object &value, const Object &table) {
	if (!value.IsValid() || !PushObject(table))
		return false;
	if (!lua_istable(state, -1) || !PushObject(value)) {
		lua_pop(state, 1);
		return false;
	}
	lua_rawseti(state, -2, index);
	lua_pop(state, 1);
	return true;
}

bool LuaVM::Set(const char *name, const Object &value, const Object *table) {
	if (!state || !name || !value.IsValid())
		return false;
	FieldAccess access{name, true, table == nullptr, LuaObjectImpl::kNoRef};
	const int top = lua_gettop(state);
	lua_pushcfunction(state, AccessField);
	lua_pushlightuserdata(state, &access);
	bool stored = false;
	if ((table ? PushObject(*table) : (lua_pushnil(state), true)) && PushObject(value))
		stored = TimedAccess(3) == 0;
	lua_settop(state, top);
	return stored;
}

int LuaVM::TimedAccess(int count) {
	// Outside any entry the access is one of its own: the limit counts from here, not from the
	// last entry, however long ago that was.
	const bool outermost = entry_depth == 0 && !accessing;
	if (outermost) {
		accessing = true;
		ResetExecutionTimer();
	}
	const int status = lua_pcall(state, count, 0, 0);
	if (outermost) {
		accessing = false;
		// A metamethod stopped by the limit has unwound: the engine's next calls into the state
		// must not meet the stop.
		EndStop();
	}
	return status;
}

void LuaVM::SetExecutionTimeLimit(uint32_t milliseconds) {
	time_limit = milliseconds;
	time_limited = true;
	ApplyTimeLimit();
}

void LuaVM::ApplyTimeLimit() {
	if (!state || !time_limited)
		return;
	// Compiled traces already made would still run unhooked: drop them with the compiler.
	luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_FLUSH);
	luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
	lua_sethook(state, TimeLimitHook, LUA_MASKCOUNT, kHookInstructionCount);
}

// The clock starts at the first hook of the entry: an entry shorter than one hook interval (most
// callbacks) never reads it.
void LuaVM::ResetExecutionTimer() { timer_started = false; }

void LuaVM::RequestExit(int code) {
	exit_requested = true;
	exit_code = code;
	Stop(StopReason::Exit, string(kExitMessage));
}

void LuaVM::Stop(StopReason reason, const string &message) {
	stop = reason;
	stop_message = message;
	if (!state)
		return;
	luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_FLUSH);
	luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
	lua_sethook(state, TimeLimitHook, LUA_MASKCOUNT, 1);
}

void LuaVM::TimeLimitHook(lua_State *L, lua_Debug *ar) {
	LuaVM *machine = FromState(L);
	if (!machine)
		return;
	if (machine->stop != StopReason::None) {
		lua_pushstring(L, machine->stop_message.text());
		lua_error(L);
	}
	// The engine's own code outside an entry or access (binding the engine module into a state
	// just opened, say) is not a script's run: the limit does not stop it.
	if (!machine->time_limited || (machine->entry_depth == 0 && !machine->accessing))
		return;
	if (!machine->timer_started) {
		machine->start_time = NowMs();
		machine->timer_started = true;
		return;
	}
	const uint32_t elapsed = NowMs() - machine->start_time;
	if (elapsed > machine->time_limit) {
		lua_getinfo(L, "l", ar);
		luaL_where(L, 1);
		lua_pushfstring(L, "Execution stuck at line %d for %dms, script has been forcefully stopped.", ar->currentline,
		                static_cast<int>(elapsed));
		lua_concat(L, 2);
		machine->Stop(StopReason::TimeLimit, string(lua_tostring(L, -1)));
		lua_error(L);
	}
}

} // namespace vx::script
