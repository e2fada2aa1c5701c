#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/string.h"
#include "engine/reflection/type_name.h"

#include <cstdint>
#include <shared_mutex>
#include <vector>

namespace vx {

class Type;

// The table of types by qualified name ("int", "vx::Vector3", "vx::core::Node"). Several names
// may lead to one type (aliases). Types made by a registry live as long as it does; the process
// registry is never destroyed. Every operation may be called from any thread.
class TypeRegistry {
public:
	TypeRegistry();
	~TypeRegistry();
	TypeRegistry(const TypeRegistry &) = delete;
	TypeRegistry &operator=(const TypeRegistry &) = delete;

	// The type of that name; an unknown name gets a new empty type (no factory, size 0), so a
	// registration may name a type before the type's own registration fills it. Never null.
	Type *GetType(const char *name);
	// The type of that name, or null; creates nothing.
	Type *FindType(const char *name) const;
	// Registers the type under a second name unless that name is taken. Returns the type given.
	Type *AddAlias(const char *name, Type *type);

private:
	// The hash is kept beside the name: copies of a string (as the list makes when it grows) do
	// not keep its cached hash.
	struct NameEntry {
		string name;
		uint32_t hash;
		Type *type;
	};

	Type *FindLocked(const char *name) const;
	void AddLocked(const char *name, Type *type);

	mutable std::shared_mutex lock_;
	array_list<NameEntry> names_;
	// An open-addressed index of names_ by hash: each slot holds an entry's position plus one, 0
	// when empty; a power of two in size, never more than half full.
	std::vector<uint32_t> slots_;
	// Every type made here, once (aliases share types).
	array_list<Type *> owned_;
};

// The process registry, made on first use (start-up makes it before any registration runs).
TypeRegistry &GetTypeRegistry();

template <typename T> const Type *TypeOf() {
	static const Type *const type = GetTypeRegistry().GetType(TypeNameOf<T>());
	return type;
}

} // namespace vx
