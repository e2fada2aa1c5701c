#include "engine/reflection/type_registry.h"

#include "engine/reflection/type.h"

#include <algorithm>
#include <bit>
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

// The first slot to look at for a hash in a table of `mask + 1` slots: the hash's bits spread
// by a multiply, since the engine hash of similar names differs in few low bits.
size_t FirstSlot(uint32_t hash, size_t mask) { return size_t((uint64_t(hash) * 0x9E3779B97F4A7C15ull) >> 32) & mask; }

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
	if (slots_.empty())
		return nullptr;
	const uint32_t hash = HashText(name);
	const size_t mask = slots_.size() - 1;
	for (size_t at = FirstSlot(hash, mask);; at = (at + 1) & mask) {
		const uint32_t slot = slots_[at];
		if (slot == 0)
			return nullptr;
		const NameEntry &entry = names_[slot - 1];
		if (entry.hash == hash && std::strcmp(entry.name.text(), name) == 0)
			return entry.type;
	}
}

void TypeRegistry::AddLocked(const char *name, Type *type) {
	if (name == nullptr)
		name = "";
	const uint32_t hash = HashText(name);
	names_.push_back(NameEntry{string(name), hash, type});
	if (size_t(names_.size()) * 2 > slots_.size()) {
		// Grown to the power of two at or above four times the names, filled again in entry order.
		slots_.assign(std::bit_ceil(std::max<size_t>(64, size_t(names_.size()) * 4)), 0);
		const size_t mask = slots_.size() - 1;
		for (uint32_t i = 0; i < names_.size(); ++i) {
			size_t at = FirstSlot(names_[i].hash, mask);
			while (slots_[at] != 0)
				at = (at + 1) & mask;
			slots_[at] = i + 1;
		}
		return;
	}
	const size_t mask = slots_.size() - 1;
	size_t at = FirstSlot(hash, mask);
	while (slots_[at] != 0)
		at = (at + 1) & mask;
	slots_[at] = names_.size();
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
