#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/string.h"
#include "engine/reflection/type_name.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace vx {

class Type;

// The table of types by qualified name ("int", "vx::Vector3", "vx::core::Node"). Several names
// may lead to one type (aliases). Types made by a registry live as long as it does; the process
// registry is never destroyed. Every operation may be called from any thread.
//
// Registrations may be deferred: they run, in the order given, before the registry's first
// look-up after them (by name, by alias or over every name), on the thread that looks up, while
// other threads' look-ups wait. Whoever looks finds what registering them at once would have
// made, and a program that never looks up a type does not pay for making them.
class TypeRegistry {
public:
	using Registration = void (*)(TypeRegistry &);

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
	// Every name (aliases included) with its type, in the order the names were added.
	template <class Visit> void ForEachName(Visit &&visit) const {
		CompleteRegistrations();
		std::shared_lock<std::shared_mutex> reading(lock_);
		for (const NameEntry &entry : names_)
			visit(entry.name.text(), entry.type);
	}

	// Runs the registration before the next look-up instead of now.
	void DeferRegistration(Registration registration);
	// Runs the deferred registrations now, if any are left.
	void CompleteRegistrations() const {
		if (deferred_count_.load(std::memory_order_acquire) != 0)
			RunDeferredRegistrations();
	}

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
	// Puts the entry at that position of names_ into the index (which has a free slot).
	void IndexEntry(uint32_t position);
	void RunDeferredRegistrations() const;

	mutable std::shared_mutex lock_;
	array_list<NameEntry> names_{with_capacity, 0};
	// Open-addressed index over names_ by hash: position + 1 per slot, 0 for free. Never more
	// than half full, so that a look-up stays a probe or two among hundreds of names.
	std::vector<uint32_t> index_;
	// Every type made here, once (aliases share types).
	array_list<Type *> owned_{with_capacity, 0};

	// Registrations not run yet. The lock is held while they run: other threads' look-ups wait
	// for them, and the running thread's own look-ups (recursive) go through.
	mutable std::recursive_mutex deferred_lock_;
	mutable std::vector<Registration> deferred_;
	mutable std::atomic<uint32_t> deferred_count_{0};
	mutable bool running_deferred_ = false;
	// The process registry's count is also kept in process_types_deferred.
	bool is_process_registry_ = false;
	friend TypeRegistry &GetTypeRegistry();
};

// True while the process registry has deferred registrations left.
extern std::atomic<bool> process_types_deferred;

// The process registry, made on first use (start-up makes it before any registration runs).
TypeRegistry &GetTypeRegistry();

template <typename T> const Type *TypeOf() {
	// The deferred registrations run before this function's static is made, not while it is: a
	// registration making the same static on another thread would wait for this one, and this one
	// for the registrations.
	if (process_types_deferred.load(std::memory_order_acquire))
		GetTypeRegistry().CompleteRegistrations();
	static const Type *const type = GetTypeRegistry().GetType(TypeNameOf<T>());
	return type;
}

} // namespace vx
