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

namespace {

// Room for the names the engine registers (about 130, aliases included), so that neither the
// list nor its index grows while they are added. Taken with the first name: a registry nobody
// looks into takes none.
constexpr uint32_t kStartNames = 256;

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
	if (index_.empty())
		return nullptr;
	const uint32_t hash = HashText(name);
	const size_t mask = index_.size() - 1;
	for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
		const uint32_t position = index_[slot];
		if (position == 0)
			return nullptr;
		const NameEntry &entry = names_[position - 1];
		if (entry.hash == hash && std::strcmp(entry.name.text(), name) == 0)
			return entry.type;
	}
}

void TypeRegistry::IndexEntry(uint32_t position) {
	const size_t mask = index_.size() - 1;
	size_t slot = names_[position].hash & mask;
	while (index_[slot] != 0)
		slot = (slot + 1) & mask;
	index_[slot] = position + 1;
}

void TypeRegistry::AddLocked(const char *name, Type *type) {
	if (name == nullptr)
		name = "";
	if (names_.size() == 0)
		names_.reserve(kStartNames);
	names_.push_back(NameEntry{string(name), HashText(name), type});
	const size_t count = names_.size();
	if (count * 2 > index_.size()) {
		index_.assign(index_.empty() ? 2 * kStartNames : index_.size() * 2, 0);
		for (size_t position = 0; position < count; ++position)
			IndexEntry(static_cast<uint32_t>(position));
	} else {
		IndexEntry(static_cast<uint32_t>(count - 1));
	}
}

void TypeRegistry::DeferRegistration(Registration registration) {
	std::lock_guard<std::recursive_mutex> holding(deferred_lock_);
	deferred_.push_back(registration);
	deferred_count_.store(static_cast<uint32_t>(deferred_.size()), std::memory_order_release);
	if (is_process_registry_)
		process_types_deferred.store(true, std::memory_order_release);
}

void TypeRegistry::RunDeferredRegistrations() const {
	std::lock_guard<std::recursive_mutex> holding(deferred_lock_);
	// The registrations' own look-ups come back here on this thread: they find the registry as it
	// is, as when the registrations ran at once.
	if (running_deferred_)
		return;
	running_deferred_ = true;
	auto *registry = const_cast<TypeRegistry *>(this);
	// One registration may defer another: it runs in this pass, after those given before it.
	for (size_t i = 0; i < deferred_.size(); ++i)
		deferred_[i](*registry);
	deferred_.clear();
	running_deferred_ = false;
	deferred_count_.store(0, std::memory_order_release);
	if (is_process_registry_)
		process_types_deferred.store(false, std::memory_order_release);
}

Type *TypeRegistry::FindType(const char *name) const {
	CompleteRegistrations();
	std::shared_lock<std::shared_mutex> reading(lock_);
	return FindLocked(name);
}

Type *TypeRegistry::GetType(const char *name) {
	CompleteRegistrations();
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
	if (owned_.size() == 0)
		owned_.reserve(kStartNames);
	owned_.push_back(type);
	return type;
}

Type *TypeRegistry::AddAlias(const char *name, Type *type) {
	CompleteRegistrations();
	std::unique_lock<std::shared_mutex> writing(lock_);
	if (FindLocked(name) == nullptr)
		AddLocked(name, type);
	return type;
}

std::atomic<bool> process_types_deferred{false};

TypeRegistry &GetTypeRegistry() {
	// Never destroyed: types are read until the process ends, also by static destructors.
	static TypeRegistry *const registry = [] {
		auto *made = new TypeRegistry();
		made->is_process_registry_ = true;
		return made;
	}();
	return *registry;
}

} // namespace vx
