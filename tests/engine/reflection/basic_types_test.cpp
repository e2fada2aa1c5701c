/*
 * Registers the basic types and their arrays in a fresh registry for each test, then looks them up
 * by name and checks what reflection reports. Scalars must be plain sized types with a factory;
 * arrays must be containers whose reader leads back to the element type held in the same registry.
 */
#include "engine/reflection/basic_types.h"

#include "engine/reflection/container_interface.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_registry.h"

#include <gtest/gtest.h>

#include <memory>

namespace vx {
namespace {

TEST(BasicTypes, RegisteredWithFactoryAndSize) {
	TypeRegistry registry;
	RegisterBasicTypes(registry);
	struct Case {
		const char *name;
		uint64_t size;
	};
	// Sizes are in bytes. The string's is taken with sizeof because it depends on the platform,
	// while the others are fixed numbers that the registered types must match.
	const Case cases[] = {
	    {"bool", 1},         {"char", 1},          {"short", 2},
	    {"int", 4},          {"unsigned char", 1}, {"unsigned short", 2},
	    {"unsigned int", 4}, {"float", 4},         {"vx::string", sizeof(string)},
	    {"none", 1},
	};
	for (const Case &c : cases) {
		const Type *type = registry.FindType(c.name);
		ASSERT_NE(type, nullptr) << c.name;
		EXPECT_EQ(type->GetSize(), c.size) << c.name;
		EXPECT_NE(type->GetFactory(), nullptr) << c.name;
		EXPECT_FALSE(type->IsEnum()) << c.name;
		EXPECT_FALSE(type->IsContainer()) << c.name;
		EXPECT_EQ(type->GetFieldCount(), 0u) << c.name;
		EXPECT_EQ(type->GetBaseTypeCount(), 0u) << c.name;
		EXPECT_EQ(type->GetSerializer(), nullptr) << c.name;
	}
}

TEST(BasicTypes, ArraysWrapTheirBasicElementType) {
	TypeRegistry registry;
	RegisterBasicTypes(registry);
	RegisterBasicArrayTypes(registry);
	struct Case {
		const char *name, *element;
	};
	const Case cases[] = {
	    {"vx::array<bool>", "bool"},
	    {"vx::ByteArray", "char"},
	    {"vx::array<short>", "short"},
	    {"vx::array<int>", "int"},
	    {"vx::array<unsigned char>", "unsigned char"},
	    {"vx::array<unsigned short>", "unsigned short"},
	    {"vx::array<unsigned int>", "unsigned int"},
	    {"vx::array<float>", "float"},
	    {"vx::array<vx::string>", "vx::string"},
	};
	for (const Case &c : cases) {
		const Type *type = registry.FindType(c.name);
		ASSERT_NE(type, nullptr) << c.name;
		EXPECT_TRUE(type->IsContainer()) << c.name;
		// The array object has the same size whatever it holds, so array<int> stands for all of
		// them.
		EXPECT_EQ(type->GetSize(), sizeof(array<int>)) << c.name;
		// The reader is made over an array<int> even for the other element types. That works only
		// because it is asked for its wrapped type and no element is read through it.
		array<int> any;
		std::unique_ptr<ContainerReadInterface> reader(type->MakeContainerReadInterface(&any));
		ASSERT_NE(reader, nullptr) << c.name;
		// Compares pointers: the reader must name the registry's own Type object, not another with
		// an equal name.
		EXPECT_EQ(reader->GetWrappedType(), registry.FindType(c.element)) << c.name;
	}
	EXPECT_EQ(registry.FindType("vx::array<char>"), nullptr) << "the array of char is only vx::ByteArray";
}

} // namespace
} // namespace vx
