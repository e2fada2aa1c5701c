// The engine's reflected types registered at the registry's first look-up are the types registering
// them at once makes: the same names in the same order, each type with the same contents, whatever
// the first look-up is and whichever threads make it.
#include "host/core.h"

#include "engine/reflection/math_types.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_field.h"
#include "engine/reflection/type_method.h"
#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_serializer.h"
#include "engine/scene/scene_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace vx {
namespace {

std::string NameOf(const Type *type) { return type ? type->GetName() : "(none)"; }

// What a look-up shows of a type: everything readable without making objects.
std::string Describe(const Type *type) {
	std::string text = NameOf(type) + " size " + std::to_string(type->GetSize());
	text += type->GetFactory() ? " factory" : "";
	text += type->IsContainer() ? " container" : "";
	text += type->IsDictionary() ? " dictionary" : "";
	text += type->GetSharedPtrAccessor() ? " shared" : "";
	text += type->GetEnumCast() ? " enum-cast" : "";
	if (const TypeSerializer *serializer = type->GetSerializer())
		text += " serialized as " + NameOf(serializer->GetSerializedType());
	for (uint32_t i = 0; i < type->GetBaseTypeCount(); ++i)
		text += std::string(" base ") + NameOf(type->GetBaseType(i)) + (type->GetBaseCaster(i) ? "+caster" : "");
	for (const auto &[name, field] : type->GetFields())
		text += std::string(" field ") + name.text() + ":" + NameOf(field->GetType()) + "/" +
		        (text_or_empty(field->GetTypeName())) + (field->GetHint() ? "#" : "") +
		        (field->GetComparator() ? "=" : "");
	for (const auto &[name, method] : type->GetMethods()) {
		text += std::string(" method ") + name.text() + "->" + NameOf(method->GetReturnType());
		for (uint32_t i = 0; i < method->GetArgumentCount(); ++i)
			text += "," + NameOf(method->GetArgumentType(i));
	}
	for (const auto &[name, value] : type->GetValues())
		text += std::string(" value ") + name.text() + "=" + std::to_string(value);
	return text;
}

// Every name in order, with its type's description and the first name leading to the same type.
std::vector<std::string> Enumerate(const TypeRegistry &registry) {
	std::vector<std::string> listed;
	std::map<const Type *, std::string> first_name;
	registry.ForEachName([&](const char *name, const Type *type) {
		const std::string first = first_name.emplace(type, name).first->second;
		listed.push_back(std::string(name) + " -> " + first + ": " + Describe(type));
	});
	return listed;
}

// Each name found by name gives the type the enumeration gave it.
void ExpectEveryNameFound(TypeRegistry &registry) {
	registry.ForEachName([&](const char *name, Type *type) {
		EXPECT_EQ(registry.FindType(name), type) << name;
		EXPECT_EQ(registry.GetType(name), type) << name;
	});
}

const std::vector<std::string> &RegisteredAtOnce() {
	static const std::vector<std::string> listed = [] {
		TypeRegistry registry;
		core::RegisterEngineTypes(registry);
		return Enumerate(registry);
	}();
	return listed;
}

TEST(EngineTypes, RegisteredAtTheFirstLookUpAsWhenRegisteredAtOnce) {
	ASSERT_GT(RegisteredAtOnce().size(), 100u);
	struct Case {
		const char *first_look_up;
		std::function<void(TypeRegistry &)> look_up;
		// A name the first look-up adds after the registrations' names, if any.
		const char *added;
	};
	const Case cases[] = {
	    {"find a registered name", [](TypeRegistry &r) { EXPECT_NE(r.FindType("vx::Vector3"), nullptr); }, nullptr},
	    {"find an unknown name", [](TypeRegistry &r) { EXPECT_EQ(r.FindType("test::Unknown"), nullptr); }, nullptr},
	    {"get a registered name", [](TypeRegistry &r) { EXPECT_NE(r.GetType("vx::core::Node"), nullptr); }, nullptr},
	    {"get an unknown name", [](TypeRegistry &r) { r.GetType("test::Unknown"); }, "test::Unknown"},
	    {"alias a registered type", [](TypeRegistry &r) { r.AddAlias("test::Alias", r.FindType("int")); },
	     "test::Alias"},
	    {"alias a registered name", [](TypeRegistry &r) { r.AddAlias("vx::Vector3", nullptr); }, nullptr},
	    {"enumerate", [](TypeRegistry &r) { r.ForEachName([](const char *, Type *) {}); }, nullptr},
	    {"complete", [](TypeRegistry &r) { r.CompleteRegistrations(); }, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.first_look_up);
		TypeRegistry registry;
		registry.DeferRegistration(core::RegisterEngineTypes);
		c.look_up(registry);
		std::vector<std::string> listed = Enumerate(registry);
		if (c.added) {
			ASSERT_FALSE(listed.empty());
			EXPECT_EQ(listed.back().rfind(std::string(c.added) + " -> ", 0), 0u) << listed.back();
			listed.pop_back();
		}
		EXPECT_EQ(listed, RegisteredAtOnce());
		ExpectEveryNameFound(registry);
	}
}

TEST(EngineTypes, ThreadsLookingUpAtOnceAllWaitForTheRegistrations) {
	const char *names[] = {"vx::Vector3", "vx::core::Node",  "int",   "vx::core::Transform",
	                       "vx::Color",   "vx::core::Scene", "float", "vx::core::Camera"};
	for (int round = 0; round < 8; ++round) {
		TypeRegistry registry;
		registry.DeferRegistration(core::RegisterEngineTypes);
		std::vector<std::string> seen(std::size(names));
		std::vector<std::thread> threads;
		for (size_t i = 0; i < std::size(names); ++i)
			threads.emplace_back([&, i] {
				const Type *type = i % 2 ? registry.FindType(names[i]) : registry.GetType(names[i]);
				seen[i] = type ? Describe(type) : "(none)";
			});
		for (std::thread &thread : threads)
			thread.join();
		EXPECT_EQ(Enumerate(registry), RegisteredAtOnce());
		for (size_t i = 0; i < std::size(names); ++i)
			EXPECT_EQ(seen[i], Describe(registry.FindType(names[i]))) << names[i];
	}
}

// The program's own registry after start-up: the C++ types lead to its types, which hold what
// registering at once makes. The table is compared by name: registering into another registry
// meets types the process registry already holds (looked up by C++ type), so its order differs.
TEST(EngineTypes, StartUpLeavesTheProcessRegistryAsRegisteringAtOnce) {
	core::Init("engine_types_test");
	// The first look-ups come from several threads at once, by C++ type, as the engine's workers
	// may make them: each waits for the registrations and none waits for another.
	const Type *seen[8] = {};
	std::vector<std::thread> threads;
	for (int i = 0; i < 8; ++i)
		threads.emplace_back([&seen, i] {
			switch (i % 4) {
			case 0: seen[i] = TypeOf<Vector3>(); break;
			case 1: seen[i] = TypeOf<core::Node>(); break;
			case 2: seen[i] = TypeOf<Color>(); break;
			default: seen[i] = TypeOf<core::Transform>(); break;
			}
		});
	for (std::thread &thread : threads)
		thread.join();
	const Type *vector = TypeOf<Vector3>();
	const Type *node = TypeOf<core::Node>();
	EXPECT_EQ(seen[0], vector);
	EXPECT_EQ(seen[1], node);
	EXPECT_EQ(seen[2], GetTypeRegistry().FindType("vx::Color"));
	EXPECT_EQ(seen[3], GetTypeRegistry().FindType("vx::core::Transform"));
	for (int i = 4; i < 8; ++i)
		EXPECT_EQ(seen[i], seen[i - 4]);
	TypeRegistry &registry = GetTypeRegistry();
	EXPECT_EQ(vector, registry.FindType("vx::Vector3"));
	EXPECT_EQ(node, registry.FindType("vx::core::Node"));
	EXPECT_GT(vector->GetFieldCount(), 0u);
	EXPECT_GT(node->GetFieldCount(), 0u);
	std::vector<std::string> listed = Enumerate(registry);
	std::vector<std::string> expected = RegisteredAtOnce();
	std::sort(listed.begin(), listed.end());
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(listed, expected);
	ExpectEveryNameFound(registry);
	core::Shutdown();
}

} // namespace
} // namespace vx
