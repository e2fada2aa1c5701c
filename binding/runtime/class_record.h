#pragma once

// The static description of a bound module: namespaces with their functions, variables and
// constants, and classes with their members. Written once per module as plain data; the runtime
// turns it into Lua tables in every state that opens the module.

#include "binding/runtime/entry_table.h"
#include "binding/runtime/type_info.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include <lua.hpp>

namespace vx::binding {

struct ClassRecord;

struct MethodEntry {
	const char *name;
	lua_CFunction function;
};

struct AttributeEntry {
	const char *name;
	lua_CFunction getter;
	lua_CFunction setter; // null: read-only
};

enum ConstantKind : int32_t {
	ConstantInteger = 1,
	ConstantNumber = 2,
	ConstantString = 3,   // the pointer value is the text
	ConstantPointer = 4,  // an unowned userdata of the given type, nil when null
	ConstantBytes = 5,    // a packed copy of `integer` bytes from the pointer value
	ConstantCharacter = 6 // a one-character string from the low byte of the integer
};

struct ConstantRecord {
	int32_t kind;
	const char *name;
	int64_t integer = 0;
	double number = 0;
	const void *pointer = nullptr;
	TypeInfo *type = nullptr;
};

constexpr ConstantRecord IntegerConstant(const char *name, int64_t value) { return {ConstantInteger, name, value}; }
constexpr ConstantRecord NumberConstant(const char *name, double value) { return {ConstantNumber, name, 0, value}; }
constexpr ConstantRecord StringConstant(const char *name, const char *text) {
	return {ConstantString, name, 0, 0, text};
}
constexpr ConstantRecord CharacterConstant(const char *name, char value) {
	return {ConstantCharacter, name, static_cast<unsigned char>(value)};
}

using MethodTable = EntryTable<MethodEntry>;
using AttributeTable = EntryTable<AttributeEntry>;
using ConstantTable = EntryTable<ConstantRecord>;

struct NamespaceRecord {
	const char *name;
	MethodTable functions = {};
	AttributeTable variables = {};
	ConstantTable constants = {};
	std::span<ClassRecord *const> classes = {};
	std::span<NamespaceRecord *const> namespaces = {};
	// Further member groups installed into this same table: lets one namespace be declared over
	// several source files.
	std::span<const NamespaceRecord *const> parts = {};
};

inline constexpr int kMaxBases = 4;

struct ClassRecord {
	const char *name;
	const char *qualified_name;
	TypeInfo *type;
	lua_CFunction constructor = nullptr;
	void (*destructor)(void *object) = nullptr;
	MethodTable methods = {};
	AttributeTable attributes = {};
	NamespaceRecord statics = {nullptr};
	MethodTable metamethods = {};
	// Names of the bases' types (mangled or display); resolved into `bases` at run time.
	std::span<const char *const> base_names = {};
	std::array<std::atomic<ClassRecord *>, kMaxBases> bases = {};
	// False for a class whose static table holds only its own constants, without copies of its
	// bases' ones (which stay on the bases' tables).
	bool copies_base_constants = true;
};

// What opening a module needs: its types and its top namespace.
struct ModuleDefinition {
	ModuleTypes &types;
	NamespaceRecord &root;
};

} // namespace vx::binding
