// The cast lists that initialising modules builds: each upcast a module declares is published
// into its resolved target's list unless the target already accepts a source of that name (its own
// name included). The expected lists are worked out here by that rule, with plain walks over the
// lists, before each module is initialised, and compared entry by entry with the lists built.

#include "binding/runtime/type_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vb = vx::binding;

namespace {

struct DeclaredType {
	std::string name;                 // without the case's prefix
	std::vector<std::string> targets; // names of the types its upcasts go to
	bool declared_twice = false;      // listed a second time among the module's class types
};
using ModuleDeclaration = std::vector<DeclaredType>;

struct RingCase {
	const char *label;
	std::vector<ModuleDeclaration> modules;
};

// Everything a module is made of lives as long as the process: initialised modules stay in the
// process's ring.
struct BuiltModule {
	std::deque<std::string> names;
	std::deque<vb::TypeInfo> types;
	std::deque<std::vector<vb::UpcastEntry>> upcasts;
	std::vector<vb::TypeInfo *> initial;
	std::vector<vb::TypeInfo *> extra;
	std::unique_ptr<vb::ModuleTypes> module;
};

std::deque<BuiltModule> built_modules;

const char *Keep(BuiltModule &built, std::string name) { return built.names.emplace_back(std::move(name)).c_str(); }

// Targets are types of the same module declared earlier, or a type of an earlier module (the
// module's own copy of it, as a module declares every type it names).
BuiltModule &Build(const std::string &prefix, const ModuleDeclaration &declaration) {
	BuiltModule &built = built_modules.emplace_back();
	std::map<std::string, vb::TypeInfo *> own;
	auto type_named = [&](const std::string &name) -> vb::TypeInfo * {
		if (auto found = own.find(name); found != own.end())
			return found->second;
		const char *kept = Keep(built, prefix + name);
		vb::TypeInfo *type = &built.types.emplace_back(kept, kept);
		own[name] = type;
		built.initial.push_back(type);
		return type;
	};
	for (const DeclaredType &declared : declaration) {
		std::vector<vb::UpcastEntry> &entries = built.upcasts.emplace_back();
		entries.reserve(declared.targets.size());
		for (const std::string &target : declared.targets)
			entries.push_back({type_named(target), {}});
		// A type declared again under a name already used gets a second object of that name.
		const char *kept = Keep(built, prefix + declared.name);
		vb::TypeInfo *type = &built.types.emplace_back(kept, kept, std::span<vb::UpcastEntry>(entries));
		for (vb::UpcastEntry &entry : entries)
			entry.cast.source = type;
		own[declared.name] = type;
		built.initial.push_back(type);
		if (declared.declared_twice)
			built.extra.push_back(type);
	}
	built.module = std::make_unique<vb::ModuleTypes>(built.initial);
	return built;
}

std::vector<const vb::TypeInfo *> Sources(const vb::TypeInfo *type) {
	std::vector<const vb::TypeInfo *> sources;
	for (const vb::CastInfo *entry = type->casts.load(); entry; entry = entry->next)
		sources.push_back(entry->source);
	return sources;
}

vb::TypeInfo *Resolved(vb::TypeInfo *type) {
	vb::TypeInfo *found = vb::FindTypeByMangledName(nullptr, type->mangled_name);
	return found ? found : type;
}

// The lists the rule gives, from the lists as they stand before the module is initialised.
std::map<const vb::TypeInfo *, std::vector<const vb::TypeInfo *>> Expected(const BuiltModule &built) {
	std::map<const vb::TypeInfo *, std::vector<const vb::TypeInfo *>> lists;
	std::vector<vb::TypeInfo *> declared(built.initial);
	declared.insert(declared.end(), built.extra.begin(), built.extra.end());
	for (vb::TypeInfo *type : declared) {
		for (const vb::UpcastEntry &upcast : type->upcasts) {
			const vb::TypeInfo *wanted = Resolved(upcast.target);
			auto [list, fresh] = lists.try_emplace(wanted);
			if (fresh)
				list->second = Sources(wanted);
			const char *name = upcast.cast.source->mangled_name;
			bool accepted = std::strcmp(wanted->mangled_name, name) == 0;
			for (const vb::TypeInfo *source : list->second)
				accepted = accepted || std::strcmp(source->mangled_name, name) == 0;
			if (!accepted)
				list->second.insert(list->second.begin(), upcast.cast.source);
		}
	}
	return lists;
}

ModuleDeclaration ManySources(int count) {
	ModuleDeclaration declaration;
	for (int i = 0; i < count; ++i)
		declaration.push_back({"Derived" + std::to_string(i), {"Base"}});
	// Names that are prefixes of others, and a source repeated under the same name.
	declaration.push_back({"Derived1", {"Base"}});
	declaration.push_back({"Derived", {"Base"}});
	declaration.push_back({"Derived10x", {"Base"}});
	return declaration;
}

TEST(TypeInfo, CastListsFollowTheRuleOfNamesAlreadyAccepted) {
	const std::vector<RingCase> cases = {
	    {"a chain and a diamond",
	     {{{"Leaf", {"Root"}}, {"Deeper", {"Leaf", "Root"}}, {"Both", {"First", "Second", "Root"}}}}},
	    {"a type declared twice publishes once", {{{"Leaf", {"Root"}, true}, {"Other", {"Root"}, true}}}},
	    {"two objects of one name", {{{"Leaf", {"Root"}}, {"Leaf", {"Root", "Second"}}}}},
	    {"an upcast to a type of its own name", {{{"Self", {"Self"}}, {"Leaf", {"Root", "Leaf"}}}}},
	    {"a later module binding the same types again",
	     {{{"Leaf", {"Root"}}, {"Middle", {"Root"}}},
	      {{"Leaf", {"Root"}}, {"Middle", {"Root", "Leaf"}}, {"New", {"Root", "Middle"}}},
	      {{"Root", {"Leaf"}}, {"Newest", {"New", "Root"}}}}},
	    {"many sources into one list", {ManySources(100), ManySources(40)}},
	    {"more names than the first table holds", {ManySources(600), ManySources(700)}},
	};
	int number = 0;
	for (const RingCase &c : cases) {
		SCOPED_TRACE(c.label);
		const std::string prefix = "_p_ring" + std::to_string(number++) + "__";
		for (const ModuleDeclaration &declaration : c.modules) {
			BuiltModule &built = Build(prefix, declaration);
			const auto expected = Expected(built);
			ASSERT_TRUE(vb::InitializeModule(built.module.get(), built.extra));
			for (const auto &[wanted, sources] : expected) {
				SCOPED_TRACE(wanted->mangled_name);
				EXPECT_EQ(Sources(wanted), sources);
			}
			// Every type of the module is found by its name afterwards.
			for (const vb::TypeInfo &type : built.types)
				EXPECT_NE(vb::FindTypeByMangledName(nullptr, type.mangled_name), nullptr);
		}
	}
}

} // namespace
