#include "binding/runtime/type_info.h"

#include "binding/runtime/class_record.h"
#include "binding/runtime/module_lock.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vx::binding {
namespace {

// A chain of casts longer than this can only be a cycle.
constexpr int kMaxCastChainDepth = 64;

// Every initialised module belongs to this one ring, so any state finds every type; modules are
// only ever added, after their tables are complete.
std::atomic<ModuleTypes *> first_module{nullptr};

bool IsBlank(char c) { return c == ' '; }

// Compares [a, a_end) with [b, b_end), blanks skipped on both sides.
int CompareSkippingBlanks(const char *a, const char *a_end, const char *b, const char *b_end) {
	for (;;) {
		while (a != a_end && IsBlank(*a))
			++a;
		while (b != b_end && IsBlank(*b))
			++b;
		if (a == a_end || b == b_end)
			return (a == a_end ? 0 : 1) - (b == b_end ? 0 : 1);
		if (*a != *b)
			return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b) ? -1 : 1;
		++a;
		++b;
	}
}

TypeInfo *SearchSorted(const ModuleTypes *module, const char *mangled) {
	auto found =
	    std::lower_bound(module->types.begin(), module->types.end(), mangled,
	                     [](const TypeInfo *t, const char *name) { return std::strcmp(t->mangled_name, name) < 0; });
	if (found != module->types.end() && std::strcmp((*found)->mangled_name, mangled) == 0)
		return *found;
	return nullptr;
}

template <class Visit> TypeInfo *ForEachModule(ModuleTypes *start, Visit visit) {
	if (!start)
		start = first_module.load(std::memory_order_acquire);
	ModuleTypes *module = start;
	while (module) {
		if (TypeInfo *found = visit(module))
			return found;
		module = module->next.load(std::memory_order_acquire);
		if (module == start)
			break;
	}
	return nullptr;
}

// A set of types by address, open addressing, never more than half full: a module declares its
// types once each, mostly, and std::find over the list made the gathering quadratic.
class TypeSet {
public:
	explicit TypeSet(std::size_t expected) {
		std::size_t size = 16;
		while (size < expected * 2)
			size *= 2;
		slots.assign(size, nullptr);
	}
	// Adds the type; false when it was there already.
	bool Add(const TypeInfo *type) {
		if ((used + 1) * 2 > slots.size())
			Grow();
		const std::size_t mask = slots.size() - 1;
		for (std::size_t i = SlotOf(type, mask);; i = (i + 1) & mask) {
			if (slots[i] == type)
				return false;
			if (!slots[i]) {
				slots[i] = type;
				++used;
				return true;
			}
		}
	}

private:
	static std::size_t SlotOf(const TypeInfo *type, std::size_t mask) {
		return (reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull >> 40) & mask;
	}
	void Grow() {
		std::vector<const TypeInfo *> old(slots.size() * 2, nullptr);
		old.swap(slots);
		used = 0;
		for (const TypeInfo *type : old)
			if (type)
				Add(type);
	}

	std::vector<const TypeInfo *> slots;
	std::size_t used = 0;
};

std::uint64_t HashName(const char *name) {
	std::uint64_t hash = 0xcbf29ce484222325ull;
	for (; *name; ++name)
		hash = (hash ^ static_cast<unsigned char>(*name)) * 0x100000001b3ull;
	return hash;
}

// The source names each wanted type accepts (its own and its entries' sources'), for the time of
// one module's initialisation: whether an entry is new is one look-up by a hash of its name
// instead of a walk comparing it with every name of the list. A type's list is read in once, the
// first time the type is wanted. The tables live in the object (on the stack) while they are small:
// heap blocks would be fresh pages to fault in.
class AcceptedNames {
public:
	// Whether wanted accepts a source of that name already; when not, it does from now on.
	bool Accept(const TypeInfo *wanted, const char *name) {
		if (seen_wanted.Add(wanted)) {
			Insert(wanted, wanted->mangled_name, HashName(wanted->mangled_name));
			for (const CastInfo *entry = wanted->casts.load(std::memory_order_acquire); entry; entry = entry->next) {
				const std::uint64_t hash = HashName(entry->source->mangled_name);
				if (!Find(wanted, entry->source->mangled_name, hash))
					Insert(wanted, entry->source->mangled_name, hash);
			}
		}
		const std::uint64_t hash = HashName(name);
		if (Find(wanted, name, hash))
			return false;
		Insert(wanted, name, hash);
		return true;
	}

private:
	struct Name {
		const TypeInfo *wanted = nullptr;
		const char *name = nullptr;
	};
	static constexpr std::size_t kFixedNames = 256;

	static std::size_t SlotOf(const TypeInfo *wanted, std::uint64_t hash, std::size_t mask) {
		return ((reinterpret_cast<std::uintptr_t>(wanted) * 0x9E3779B97F4A7C15ull ^ hash) >> 20) & mask;
	}
	Name *Table() { return grown.empty() ? fixed_names.data() : grown.data(); }
	std::size_t Size() const { return grown.empty() ? kFixedNames : grown.size(); }
	bool Find(const TypeInfo *wanted, const char *name, std::uint64_t hash) {
		Name *names = Table();
		const std::size_t mask = Size() - 1;
		for (std::size_t i = SlotOf(wanted, hash, mask); names[i].name; i = (i + 1) & mask)
			if (names[i].wanted == wanted && std::strcmp(names[i].name, name) == 0)
				return true;
		return false;
	}
	void Insert(const TypeInfo *wanted, const char *name, std::uint64_t hash) {
		if ((used + 1) * 4 > Size() * 3) {
			std::vector<Name> old(Table(), Table() + Size());
			grown.assign(old.size() * 2, Name{});
			used = 0;
			for (const Name &entry : old)
				if (entry.name)
					Insert(entry.wanted, entry.name, HashName(entry.name));
		}
		Name *names = Table();
		const std::size_t mask = Size() - 1;
		std::size_t i = SlotOf(wanted, hash, mask);
		while (names[i].name)
			i = (i + 1) & mask;
		names[i] = {wanted, name};
		++used;
	}

	std::array<Name, kFixedNames> fixed_names{};
	std::vector<Name> grown;
	std::size_t used = 0;
	// The wanted types whose lists are read in.
	TypeSet seen_wanted{64};
};

// Writers hold the module lock; readers walk without it. An entry whose source's name the wanted
// type accepts already is left out.
void Publish(TypeInfo *wanted, CastInfo *entry, AcceptedNames &accepted) {
	if (!accepted.Accept(wanted, entry->source->mangled_name))
		return;
	entry->next = wanted->casts.load(std::memory_order_relaxed);
	wanted->casts.store(entry, std::memory_order_release);
}

TypeInfo *Resolve(TypeInfo *type) {
	TypeInfo *found = FindTypeByMangledName(nullptr, type->mangled_name);
	return found ? found : type;
}

} // namespace

int CompareTypeNames(const char *candidate, const char *wanted) {
	const char *wanted_end = wanted + std::strlen(wanted);
	int result = 0;
	const char *begin = candidate;
	for (;;) {
		const char *end = std::strchr(begin, '|');
		if (!end)
			end = begin + std::strlen(begin);
		result = CompareSkippingBlanks(begin, end, wanted, wanted_end);
		if (result == 0 || *end == 0)
			return result;
		begin = end + 1;
	}
}

TypeInfo *FindTypeByMangledName(ModuleTypes *ring, const char *mangled) {
	return ForEachModule(ring, [&](ModuleTypes *module) { return SearchSorted(module, mangled); });
}

TypeInfo *FindType(ModuleTypes *ring, const char *name) {
	if (TypeInfo *found = FindTypeByMangledName(ring, name))
		return found;
	return ForEachModule(ring, [&](ModuleTypes *module) -> TypeInfo * {
		for (TypeInfo *type : module->types)
			if (type->display_name && CompareTypeNames(type->display_name, name) == 0)
				return type;
		return nullptr;
	});
}

TypeInfo *FindTypeInProcess(const char *name) { return FindType(nullptr, name); }

const CastInfo *FindCastByName(const TypeInfo *wanted, const char *source_mangled_name) {
	if (std::strcmp(wanted->mangled_name, source_mangled_name) == 0)
		return &wanted->self_cast;
	for (const CastInfo *entry = wanted->casts.load(std::memory_order_acquire); entry; entry = entry->next)
		if (std::strcmp(entry->source->mangled_name, source_mangled_name) == 0)
			return entry;
	return nullptr;
}

std::recursive_mutex &ModuleLock() {
	static std::recursive_mutex lock;
	return lock;
}

bool InitializeModule(ModuleTypes *module, std::span<TypeInfo *const> extra_types) {
	std::lock_guard guard(ModuleLock());
	if (module->next.load(std::memory_order_acquire))
		return false;

	std::vector<TypeInfo *> declared_types(module->initial_types.begin(), module->initial_types.end());
	declared_types.insert(declared_types.end(), extra_types.begin(), extra_types.end());
	std::vector<TypeInfo *> types;
	types.reserve(declared_types.size());
	TypeSet gathered(declared_types.size());
	AcceptedNames accepted;
	for (TypeInfo *declared : declared_types) {
		TypeInfo *record = Resolve(declared);
		if (record != declared) {
			// A type bound again by a later module keeps its first class: states that opened the
			// earlier module find their metatables under it.
			ClassRecord *expected = nullptr;
			if (ClassRecord *own = declared->class_record.load())
				record->class_record.compare_exchange_strong(expected, own);
		}
		if (gathered.Add(record))
			types.push_back(record);
		for (UpcastEntry &upcast : declared->upcasts)
			Publish(Resolve(upcast.target), &upcast.cast, accepted);
	}
	std::sort(types.begin(), types.end(),
	          [](const TypeInfo *a, const TypeInfo *b) { return std::strcmp(a->mangled_name, b->mangled_name) < 0; });
	module->types = std::move(types);

	ModuleTypes *first = first_module.load(std::memory_order_acquire);
	if (!first) {
		module->next.store(module, std::memory_order_release);
		first_module.store(module, std::memory_order_release);
	} else {
		module->next.store(first->next.load(std::memory_order_acquire), std::memory_order_release);
		first->next.store(module, std::memory_order_release);
	}
	return true;
}

void PropagateClassRecords(ModuleTypes *module) {
	std::lock_guard guard(ModuleLock());
	struct Walk {
		static void Give(TypeInfo *type, ClassRecord *record, int depth) {
			if (depth > kMaxCastChainDepth)
				return;
			for (CastInfo *entry = type->casts.load(std::memory_order_acquire); entry; entry = entry->next) {
				if (entry->converter || entry->source == type)
					continue;
				if (!entry->source->class_record.load()) {
					entry->source->class_record.store(record);
					Give(entry->source, record, depth + 1);
				}
			}
		}
	};
	for (TypeInfo *type : module->types)
		if (ClassRecord *record = type->class_record.load())
			Walk::Give(type, record, 0);
}

void ResolveBaseClasses(ModuleTypes *module, ModuleTypes *ring) {
	std::lock_guard guard(ModuleLock());
	for (TypeInfo *type : module->types) {
		ClassRecord *record = type->class_record.load();
		if (!record)
			continue;
		for (size_t i = 0; i < record->base_names.size() && i < record->bases.size(); ++i) {
			if (record->bases[i].load())
				continue;
			TypeInfo *base = FindType(ring, record->base_names[i]);
			if (base && base->class_record.load())
				record->bases[i].store(base->class_record.load());
		}
	}
}

TypeInfo *CachedType::Get() {
	if (looked_up_.load(std::memory_order_acquire))
		return type_.load(std::memory_order_acquire);
	// Nothing to remember before any module exists.
	if (!first_module.load(std::memory_order_acquire))
		return nullptr;
	TypeInfo *found = FindTypeInProcess(display_name_);
	type_.store(found, std::memory_order_release);
	looked_up_.store(true, std::memory_order_release);
	return found;
}

} // namespace vx::binding
