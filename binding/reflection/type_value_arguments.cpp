// The objects and values that reflected members exchange with Lua.
#include "binding/reflection/reflection_types.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/type_value_conversion.h"
#include "binding/runtime/userdata_box.h"

namespace vx::binding {
namespace {

// The script's container classes spell their element types as the interface does; the registry
// knows the arrays under the engine's spelling. Both find the same type.
bool AddBoundSpellings() {
	static const char *const spellings[][2] = {
	    {"vx::array< vx::string >", "vx::array<vx::string>"},
	    {"vx::array< int >", "vx::array<int>"},
	    {"vx::array< float >", "vx::array<float>"},
	    {"vx::array< short >", "vx::array<short>"},
	    {"vx::array< uchar >", "vx::array<unsigned char>"},
	    {"vx::array< uint >", "vx::array<unsigned int>"},
	    {"vx::array< ushort >", "vx::array<unsigned short>"},
	};
	TypeRegistry &registry = GetTypeRegistry();
	// A spelling the registry does not find is skipped without an alias, and nothing retries it,
	// because the only caller runs this once.
	for (const auto &[bound, registered] : spellings)
		if (Type *type = registry.FindType(registered))
			registry.AddAlias(bound, type);
	return true;
}

} // namespace

void *ObjectArgument(lua_State *L, int idx, const Type *wanted, const char *symbol) {
	// A static local is initialised on the first call alone, so the aliases are added before the
	// first box is matched against a type.
	[[maybe_unused]] static const bool spelled = AddBoundSpellings();
	void *object = script::BoxObjectAsType(L, idx, wanted);
	if (!object)
		RaiseConversionError(L, symbol, "", idx, nullptr);
	return object;
}

void *ChangeableObjectArgument(lua_State *L, int idx, const Type *wanted, const char *symbol) {
	void *object = ObjectArgument(L, idx, wanted, symbol);
	// The box is looked up only after ObjectArgument has accepted the value, so nil and non-boxes
	// have already raised their own error.
	RefuseImmutable(L, ToBox(L, idx));
	return object;
}

// owner_idx must be an absolute index: two values are pushed before it is read, so a negative one
// would name the wrong slot.
int PushAccessObject(lua_State *L, void *made, TypeInfo *type, int owner_idx) {
	PushPointer(L, made, type, 1);
	// A null object has left nil on the stack, which has no environment to set.
	if (!made)
		return 1;
	// The box's environment table holds the owner at [1], a strong reference that stops Lua
	// collecting the owner first. lua_setfenv pops the table, leaving the new box on top as the
	// result.
	lua_createtable(L, 1, 0);
	lua_pushvalue(L, owner_idx);
	lua_rawseti(L, -2, 1);
	lua_setfenv(L, -2);
	static_cast<UserdataBox *>(lua_touserdata(L, -1))->MarkReference();
	return 1;
}

void RefuseIndexPast(lua_State *L, uint32_t index, uint32_t size, const char *container, const char *held) {
	// Indexes count from 0, so with size 3 the last accepted is 2, and an empty container refuses
	// every index.
	if (index < size)
		return;
	PushErrorString(L, "index %d out of range: the %s holds %d %s", int(index), container, int(size), held);
	RaiseTop(L);
}

int PushTypeValue(lua_State *L, const TypeValue &value, int error_idx) {
	if (!script::TypeValueToLua(L, value)) {
		// lua_error raises whatever is on top and does not return, so the script catches this very
		// value and not a message.
		lua_pushvalue(L, error_idx);
		lua_error(L);
	}
	return 1;
}

void ReadTypeValue(lua_State *L, int idx, TypeValue &value) {
	if (!script::LuaToTypeValue(L, value, idx)) {
		lua_pushvalue(L, idx);
		lua_error(L);
	}
}

} // namespace vx::binding
