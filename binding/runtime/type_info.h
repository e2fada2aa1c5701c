#pragma once

// Type records of the binding: one per bound type, each with the list of types whose pointers may
// be used where it is wanted. Built once per process; afterwards the lists only ever grow by
// publishing fully built entries at their head, so states on several threads may read them
// without a lock.

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace vx::binding {

struct ClassRecord;
struct TypeInfo;

// Turns a pointer of the entry's source type into one of the wanted type.
using CastFunction = void *(*)(void *pointer, int *new_memory);

struct CastInfo {
	TypeInfo *source = nullptr;       // the type whose pointer this entry accepts
	CastFunction converter = nullptr; // null: the pointer is used as it is (the types are one)
	CastInfo *next = nullptr;         // fixed before the entry is published
	// The converter never moves the pointer (a base at the start of its derived class): the hot
	// path of inherited members skips the call.
	bool same_address = false;
};

// An entry offered by a derived type to one of its ancestors' lists.
struct UpcastEntry {
	TypeInfo *target;
	CastInfo cast;
};

struct TypeInfo {
	constexpr TypeInfo(const char *mangled, const char *display, std::span<UpcastEntry> upcasts_to_ancestors = {})
	    : mangled_name(mangled), display_name(display), upcasts(upcasts_to_ancestors) {}
	TypeInfo(const TypeInfo &) = delete;
	TypeInfo &operator=(const TypeInfo &) = delete;

	const char *mangled_name; // "_p_vx__Vector3"
	const char *display_name; // "vx::Vector3 *", alternatives separated by '|'
	void *dynamic_cast_hook = nullptr;
	std::atomic<CastInfo *> casts{nullptr};
	std::atomic<ClassRecord *> class_record{nullptr};
	int owns_data = 0;

	// The entry for the type itself, and the entries this type adds to its ancestors.
	CastInfo self_cast{this, nullptr, nullptr};
	std::span<UpcastEntry> upcasts;
};

// The type table of one module. Modules opened in one state form a ring searched in turn.
struct ModuleTypes {
	explicit ModuleTypes(std::span<TypeInfo *const> initial) : initial_types(initial) {}
	ModuleTypes(const ModuleTypes &) = delete;
	ModuleTypes &operator=(const ModuleTypes &) = delete;

	std::span<TypeInfo *const> initial_types;
	std::vector<TypeInfo *> types;            // sorted by mangled name, built once
	std::atomic<ModuleTypes *> next{nullptr}; // null until the module is first initialised
};

// 0 when one of the '|' separated alternatives of candidate equals wanted (blanks ignored);
// otherwise the ordering result of the last comparison.
int CompareTypeNames(const char *candidate, const char *wanted);

// Binary search of each module of the ring in turn.
TypeInfo *FindTypeByMangledName(ModuleTypes *ring, const char *mangled);
// By mangled name, then by display name.
TypeInfo *FindType(ModuleTypes *ring, const char *name);

// The entry of wanted's list whose source is the given type; null when source does not convert.
// Inline: every inherited member call goes through it.
inline const CastInfo *FindCast(const TypeInfo *wanted, const TypeInfo *source) {
	if (wanted == source)
		return &wanted->self_cast;
	for (const CastInfo *entry = wanted->casts.load(std::memory_order_acquire); entry; entry = entry->next)
		if (entry->source == source)
			return entry;
	return nullptr;
}
const CastInfo *FindCastByName(const TypeInfo *wanted, const char *source_mangled_name);

// Applies an entry's converter (if any) to a pointer of its source type.
inline void *ApplyCast(const CastInfo *cast, void *pointer) {
	if (!cast->converter || cast->same_address)
		return pointer;
	int new_memory = 0;
	return cast->converter(pointer, &new_memory);
}

// On the module's first call in the process: builds its sorted type table, links the cast entries
// of its types into their ancestors' lists and adds it to the ring of modules.
// extra_types are types used by the module's classes but missing from its declared list.
// Returns false when this module was already initialised.
bool InitializeModule(ModuleTypes *module, std::span<TypeInfo *const> extra_types = {});

// Gives equivalent types (entries without a converter) the class record of the type they alias.
void PropagateClassRecords(ModuleTypes *module);

// Each unresolved base of the module's classes is looked up by name over the ring.
void ResolveBaseClasses(ModuleTypes *module, ModuleTypes *ring);

// Searches every module initialised in the process.
TypeInfo *FindTypeInProcess(const char *name);

// Remembers the type of one display name for the process, null results included.
class CachedType {
public:
	explicit constexpr CachedType(const char *display) : display_name_(display) {}
	TypeInfo *Get();

private:
	const char *display_name_;
	std::atomic<TypeInfo *> type_{nullptr};
	std::atomic<bool> looked_up_{false};
};

} // namespace vx::binding
