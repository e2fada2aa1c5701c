#include "engine/reflection/type_registry.h"

#include "engine/reflection/type.h"

#include <cstring>
#include <mutex>

namespace vx {

namespace {

// The engine string's hash (hash * 37 + signed byte), so that a C text is compared with the
// table's cached key hashes without making a string.
uint32_t HashText(const char *text) {
	uint32_t hash = 0;
	for (const char *c = text; *c != 0; ++c)
		hash = hash * 37u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
	return hash;
}

} // namespace

TypeRegistry::TypeRegistry() = default;

TypeRegistry::~TypeRegistry() {
	for (Type *type : owned_)
		type->ReleaseDefaults();
	for (Type *type : owned_)
		delete type;
}

Type *TypeRegistry::FindLocked(const char *name) const {
	if (name == nullptr)
		name = "";
	const uint32_t hash = HashText(name);
	for (const NameEntry &entry : names_) {
		if (entry.hash != hash)
			continue;
		const char *key = entry.name.text();
		if (std::strcmp(key, name) == 0)
			return entry.type;
	}
	return nullptr;
}

void TypeRegistry::AddLocked(const char *name, Type *type) {
	if (name == nullptr)
		name = "";
	names_.push_back(NameEntry{string(name), HashText(name), type});
}

Type *TypeRegistry::FindType(const char *name) const {
	std::shared_lock<std::shared_mutex> reading(lock_);
	return FindLocked(name);
}

Type *TypeRegistry::GetType(const char *name) {
	{
		std::shared_lock<std::shared_mutex> reading(lock_);
		if (Type *found = FindLocked(name))
			return found;
	}
	std::unique_lock<std::shared_mutex> writing(lock_);
	// Another thread may have made it between the two locks.
	if (Type *found = FindLocked(name))
		return found;
	Type *type = new Type(this, name);
	AddLocked(name, type);
	owned_.push_back(type);
	return type;
}

Type *TypeRegistry::AddAlias(const char *name, Type *type) {
	std::unique_lock<std::shared_mutex> writing(lock_);
	if (FindLocked(name) == nullptr)
		AddLocked(name, type);
	return type;
}

TypeRegistry &GetTypeRegistry() {
	// Never destroyed: types are read until the process ends, also by static destructors.
	static TypeRegistry *const registry = new TypeRegistry();
	return *registry;
}

} // namespace vx
