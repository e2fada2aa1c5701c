// The Lua classes VM, LuaVM and ScriptObject: a machine a script makes, opens, runs code in and
// exchanges values with. Each call holds the machine's lock; a machine that a call reaches into is
// never closed or opened again under it. Handles a machine answers are read in the calling state:
// they are the machine's own values only when the caller runs in that machine; from another one,
// nil, booleans, numbers and strings are copied and anything else gives nothing.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/lua_value.h"
#include "binding/runtime/type_value_conversion.h"
#include "binding/script/script_types.h"
#include "binding/vx_module.h"
#include "engine/reflection/type_registry.h"

#include <mutex>
#include <unordered_map>

namespace vx::binding {
namespace {

using script::LuaVM;
using script::Object;
using script::VM;

std::mutex uses_lock;
std::unordered_map<const VM *, int> uses;

// One call reaching into a machine: its lock held, and the machine counted as in use.
class InUse {
public:
	explicit InUse(VM &vm) : vm(vm) {
		vm.Lock();
		std::lock_guard<std::mutex> guard(uses_lock);
		++uses[&vm];
	}
	~InUse() {
		{
			std::lock_guard<std::mutex> guard(uses_lock);
			auto found = uses.find(&vm);
			if (--found->second == 0)
				uses.erase(found);
		}
		vm.Unlock();
	}
	InUse(const InUse &) = delete;
	InUse &operator=(const InUse &) = delete;

private:
	VM &vm;
};

// Copies a simple value from one state to another; false (nothing pushed) for other values.
bool CopySimple(lua_State *from, int idx, lua_State *to) {
	switch (lua_type(from, idx)) {
	case LUA_TNIL: lua_pushnil(to); return true;
	case LUA_TBOOLEAN: lua_pushboolean(to, lua_toboolean(from, idx)); return true;
	case LUA_TNUMBER: lua_pushnumber(to, lua_tonumber(from, idx)); return true;
	case LUA_TSTRING: {
		size_t length = 0;
		const char *text = lua_tolstring(from, idx, &length);
		lua_pushlstring(to, text, length);
		return true;
	}
	default: return false;
	}
}

bool IsSimple(const TypeValue &value) {
	const Type *type = value.GetType();
	return type && (type == vx::TypeOf<vx::TypeNone>() || type == vx::TypeOf<bool>() || type == vx::TypeOf<int>() ||
	                type == vx::TypeOf<float>() || type == vx::TypeOf<string>());
}

// The handle's value in the calling state (see above); the count pushed. Call in use.
int PushHandle(lua_State *L, VM &vm, const Object &object) {
	if (object.IsEmpty())
		return 0;
	LuaVM *caller = LuaVM::FromState(L);
	if (caller && static_cast<VM *>(caller) == &vm) {
		lua_State *main = caller->GetState();
		if (!caller->PushObject(object))
			return 0;
		if (main != L)
			lua_xmove(main, L, 1);
		return 1;
	}
	if (auto *lua = dynamic_cast<LuaVM *>(&vm)) {
		lua_State *other = lua->GetState();
		if (!lua->PushObject(object))
			return 0;
		const bool copied = CopySimple(other, -1, L);
		lua_pop(other, 1);
		return copied ? 1 : 0;
	}
	const TypeValue value = vm.GetValue(object);
	return IsSimple(value) && script::TypeValueToLua(L, value) ? 1 : 0;
}

[[noreturn]] void RaiseUnconvertible(lua_State *L, const char *name, int arg) {
	PushErrorString(L, "Error in %s (arg %d), the value has no engine type", name, arg);
	RaiseTop(L);
}

// A value read through the machine, pushed; nil stays nil, a value without a Lua form raises.
Pushed PushValue(lua_State *L, const TypeValue &value) {
	if (value.IsEmpty() || !script::TypeValueToLua(L, value)) {
		PushErrorString(L, "Error in vx::script::VM::GetValue, the value has no engine type");
		RaiseTop(L);
	}
	return {1};
}

TypeValue ToTypeValue(LuaValue value, const char *name) {
	TypeValue converted;
	if (!script::LuaToTypeValue(value.L, converted, value.index))
		RaiseUnconvertible(value.L, name, value.index);
	return converted;
}

template <Object (VM::*Create)()> Pushed CreateIn(VM &vm, lua_State *L) {
	InUse use(vm);
	return {PushHandle(L, vm, (vm.*Create)())};
}

bool ExecuteNamed(VM &vm, const char *code, const char *chunk_name) {
	if (!code)
		return false;
	InUse use(vm);
	return vm.Execute(code, chunk_name);
}
bool ExecuteCode(VM &vm, const char *code) { return ExecuteNamed(vm, code, nullptr); }

Pushed GetNamedIn(VM &vm, const char *name, const Object *table, lua_State *L) {
	InUse use(vm);
	return {PushHandle(L, vm, vm.Get(name, table))};
}
Pushed GetNamed(VM &vm, const char *name, lua_State *L) { return GetNamedIn(vm, name, nullptr, L); }
Pushed GetIndexed(VM &vm, int index, const Object &table, lua_State *L) {
	InUse use(vm);
	return {PushHandle(L, vm, vm.Get(index, table))};
}

bool SetNamedIn(VM &vm, const char *name, const Object &value, const Object *table) {
	InUse use(vm);
	return vm.Set(name, value, table);
}
bool SetNamed(VM &vm, const char *name, const Object &value) { return SetNamedIn(vm, name, value, nullptr); }
bool SetIndexed(VM &vm, int index, const Object &value, const Object &table) {
	InUse use(vm);
	return vm.Set(index, value, table);
}

Pushed GetValueNamedIn(VM &vm, const char *name, const Object *table, lua_State *L) {
	TypeValue value;
	{
		InUse use(vm);
		value = vm.GetValue(name, table);
	}
	return PushValue(L, value);
}
Pushed GetValueNamed(VM &vm, const char *name, lua_State *L) { return GetValueNamedIn(vm, name, nullptr, L); }
Pushed GetValueIndexed(VM &vm, int index, const Object &table, lua_State *L) {
	TypeValue value;
	{
		InUse use(vm);
		value = vm.GetValue(index, table);
	}
	return PushValue(L, value);
}

bool SetValueNamedIn(VM &vm, const char *name, LuaValue value, const Object *table) {
	const TypeValue converted = ToTypeValue(value, "vx::script::VM::SetValue");
	InUse use(vm);
	return vm.SetValue(name, converted, table);
}
bool SetValueNamed(VM &vm, const char *name, LuaValue value) { return SetValueNamedIn(vm, name, value, nullptr); }
bool SetValueIndexed(VM &vm, int index, LuaValue value, const Object &table) {
	const TypeValue converted = ToTypeValue(value, "vx::script::VM::SetValue");
	InUse use(vm);
	return vm.SetValue(index, converted, table);
}

[[noreturn]] void RaiseBusy(lua_State *L, const char *name) {
	PushErrorString(L, "Error in %s, the machine is running code", name);
	RaiseTop(L);
}

void CloseMachine(VM &vm, lua_State *L) {
	vm.Lock();
	const bool idle = IsMachineIdle(vm) && static_cast<VM *>(LuaVM::FromState(L)) != &vm;
	if (idle) {
		InUse use(vm);
		vm.Close();
	}
	vm.Unlock();
	if (!idle)
		RaiseBusy(L, "vx::script::VM::Close");
}

// Opens the machine with the engine module in it.
bool OpenMachine(LuaVM &vm, lua_State *L) {
	vm.Lock();
	const bool idle = IsMachineIdle(vm) && LuaVM::FromState(L) != &vm;
	bool opened = false;
	if (idle) {
		InUse use(vm);
		opened = vm.Open() && script::BindEngineModule(vm.GetState());
	}
	vm.Unlock();
	if (!idle)
		RaiseBusy(L, "vx::script::LuaVM::Open");
	return opened;
}

using TableAt = When<IsNumber(2), Converts<Object>(3)>;
using ValueAndTableAt = When<IsNumber(2), Converts<Object>(4)>;
using AnyValue = Spell<2, "vx::TypeValue const &">;

using VMClass = Class<
    VM,
    Method<"CreateEnvironment", &CreateIn<&VM::CreateEnvironment>>,
    Method<"CreateTable", &CreateIn<&VM::CreateTable>>,
    Method<"CreateArray", &CreateIn<&VM::CreateArray>>,
    Method<"CreateNull", &CreateIn<&VM::CreateNull>>,
    Overloads<"Execute", Form<&ExecuteNamed>, Form<&ExecuteCode>>,
    Overloads<"Get", Form<&GetNamedIn, Otherwise>, Form<&GetNamed>, Form<&GetIndexed, TableAt>>,
    Overloads<"Set", Form<&SetNamedIn, Otherwise>, Form<&SetNamed>, Form<&SetIndexed, ValueAndTableAt>>,
    Overloads<"GetValue", Form<&GetValueNamedIn, Otherwise>, Form<&GetValueNamed>, Form<&GetValueIndexed, TableAt>>,
    Overloads<"SetValue",
              Form<&SetValueNamedIn, AnyValue, Otherwise>,
              Form<&SetValueNamed, AnyValue>,
              Form<&SetValueIndexed, AnyValue, ValueAndTableAt>>,
    Method<"Close", &CloseMachine>>;

const char *LastError(const LuaVM &vm) { return vm.GetLastError(); }

using LuaVMClass = Class<LuaVM, Constructor<>, Method<"GetLastError", &LastError>, Method<"Open", &OpenMachine>>;

using ScriptObjectClass = Class<Object, Constructor<>>;

} // namespace

bool IsMachineIdle(VM &vm) {
	{
		std::lock_guard<std::mutex> guard(uses_lock);
		if (uses.count(&vm))
			return false;
	}
	auto *lua = dynamic_cast<LuaVM *>(&vm);
	return !lua || !lua->IsRunning();
}

ClassRecord &vm_class = VMClass::record;
ClassRecord &lua_vm_class = LuaVMClass::record;
ClassRecord &script_object_class = ScriptObjectClass::record;

} // namespace vx::binding
