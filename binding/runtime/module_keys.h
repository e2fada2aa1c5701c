#pragma once

// The field names a module's tables are built with again and again. While a module opens, each is
// interned once and kept in a stack slot of the opening state, so that each use is a copy of that
// slot instead of a lookup in the string table; elsewhere (or in another state) the name is pushed.

#include "binding/runtime/raw_fields.h"

#include <lua.hpp>

namespace vx::binding {

enum ModuleKey : int {
	KeyType,
	KeyBases,
	KeyGet,
	KeySet,
	KeyFn,
	KeyGc,
	KeyDisown,
	KeyIndex,
	KeyNewIndex,
	KeyToString,
	KeyEq,
	KeyGetItem,
	KeySetItem,
	KeyCall,
	KeyInstance,
	KeyStatic,
	KeyCount
};

inline constexpr const char *kModuleKeyNames[KeyCount] = {
    ".type",      ".bases",     ".get", ".set",      ".fn",       "__gc",   "__disown",  "__index",
    "__newindex", "__tostring", "__eq", "__getitem", "__setitem", "__call", ".instance", ".static"};

// The slots of the module being opened on this thread.
struct KeptModuleKeys {
	lua_State *L = nullptr;
	int base = 0;
	// The class registry's slot is filled (KeepClassRegistry).
	bool registry_kept = false;
};

inline thread_local KeptModuleKeys kept_module_keys;

// Only the opening's own code runs between pushing the names and releasing them, and it never
// takes the stack below its own values, so the slots hold the names while they are kept for the
// state. The stack's height is checked all the same, where the registration of a class or of a
// namespace begins (CheckKeptKeys): below that point every function only pushes and pops its own
// values above the caller's, so each name (and the class registry, once kept) is a plain copy of
// its slot.
inline void CheckKeptKeys(lua_State *L) {
	KeptModuleKeys &kept = kept_module_keys;
	if (kept.L == L && lua_gettop(L) < kept.base + KeyCount)
		kept.L = nullptr;
}

inline void PushKey(lua_State *L, ModuleKey key) {
	const KeptModuleKeys &kept = kept_module_keys;
	if (kept.L == L)
		lua_pushvalue(L, kept.base + key);
	else
		lua_pushstring(L, kModuleKeyNames[key]);
}

// The slot after the names holds the class registry once the opening has it (KeepClassRegistry),
// nil before. False when no opening of this state keeps it.
inline bool PushKeptClassRegistry(lua_State *L) {
	const KeptModuleKeys &kept = kept_module_keys;
	if (kept.L != L || !kept.registry_kept)
		return false;
	lua_pushvalue(L, kept.base + KeyCount);
	return true;
}

inline void RawGetKey(lua_State *L, int table, ModuleKey key) {
	table = AbsIndex(L, table);
	PushKey(L, key);
	lua_rawget(L, table);
}

inline void RawSetKey(lua_State *L, int table, ModuleKey key) {
	table = AbsIndex(L, table);
	PushKey(L, key);
	lua_insert(L, -2);
	lua_rawset(L, table);
}

// Pushes the names on top of the stack for the time of a module's opening; Release takes them off
// again (the values above them move down) and forgets them.
class ModuleKeySlots {
public:
	explicit ModuleKeySlots(lua_State *L) : L(L), previous(kept_module_keys) {
		// The names, and the room the opening had before them.
		lua_checkstack(L, KeyCount + 1 + LUA_MINSTACK);
		base = lua_gettop(L) + 1;
		for (const char *name : kModuleKeyNames)
			lua_pushstring(L, name);
		lua_pushnil(L); // the class registry, once known
		kept_module_keys = {L, base};
	}
	ModuleKeySlots(const ModuleKeySlots &) = delete;
	ModuleKeySlots &operator=(const ModuleKeySlots &) = delete;
	~ModuleKeySlots() { kept_module_keys = previous; }

	int Base() const { return base; }
	// Keeps the table on top (popped) as the state's class registry for the rest of the opening.
	void KeepClassRegistry() {
		lua_replace(L, base + KeyCount);
		if (kept_module_keys.L == L && lua_istable(L, base + KeyCount))
			kept_module_keys.registry_kept = true;
	}
	void Release() {
		kept_module_keys = previous;
		for (int i = 0; i <= int{KeyCount}; ++i)
			lua_remove(L, base);
	}

private:
	lua_State *L;
	KeptModuleKeys previous;
	int base = 0;
};

} // namespace vx::binding
