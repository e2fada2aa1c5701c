/*
 * Exercises types through their untyped interfaces: factories that create, copy and delete values
 * behind void pointers, the accessor for shared pointers, and the comparators. Each test fetches a
 * factory or accessor from TypeOf, or builds a comparator directly, then checks the result on the
 * real C++ object. Reference counts and storage addresses serve as evidence of what was copied or
 * shared. The fixture registers the test types before each test body runs.
 */
#include "engine/reflection/type_factory.h"

#include "engine/reflection/shared_ptr_accessor.h"
#include "engine/reflection/type_value_comparator.h"
#include "tests/engine/reflection/test_types.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::Node;
using test::sNode;

struct TypeFactoryTest : ::testing::Test {
	void SetUp() override { test::RegisterTestTypes(); }
};

TEST_F(TypeFactoryTest, NewMakesDefaultValues) {
	// A value from New belongs to the caller and goes back to the Delete of the same factory,
	// which alone knows the real type behind the void pointer. Delete must also accept null.
	const ITypeFactory *numbers = TypeOf<int>()->GetFactory();
	void *number = numbers->New();
	EXPECT_EQ(*static_cast<int *>(number), 0);
	numbers->Delete(number);
	numbers->Delete(nullptr);

	const ITypeFactory *arrays = TypeOf<array<float>>()->GetFactory();
	auto *floats = static_cast<array<float> *>(arrays->New());
	EXPECT_EQ(floats->count(), 0u);
	arrays->Delete(floats);

	const ITypeFactory *pointers = TypeOf<sNode>()->GetFactory();
	auto *pointer = static_cast<sNode *>(pointers->New());
	EXPECT_EQ(pointer->get(), nullptr);
	pointers->Delete(pointer);
}

TEST_F(TypeFactoryTest, CopyUsesTheTypesAssignment) {
	const ITypeFactory *strings = TypeOf<string>()->GetFactory();
	string source("text"), destination("old");
	strings->Copy(&destination, &source);
	EXPECT_TRUE(destination == "text");
	// Equal text at different addresses shows that the copy has its own buffer, so changing one
	// string cannot alter the other.
	EXPECT_NE(destination.c_str(), source.c_str());

	array<string> names, copy;
	ASSERT_TRUE(names.allocate(2));
	names[0] = "a";
	names[1] = "b";
	TypeOf<array<string>>()->GetFactory()->Copy(&copy, &names);
	ASSERT_EQ(copy.count(), 2u);
	EXPECT_TRUE(copy[1] == "b");
	EXPECT_NE(copy.data(), names.data());

	// Different start values make a stray write visible: had a byte been copied, the destination
	// would be 1 instead of 2.
	unsigned char none_source = 1, none_destination = 2;
	TypeOf<TypeNone>()->GetFactory()->Copy(&none_destination, &none_source);
	EXPECT_EQ(none_destination, 2) << "copying none copies nothing";
}

TEST_F(TypeFactoryTest, SharedPointerHoldersCountOneReference) {
	Node *node = new Node();
	// Holds the node throughout, so it outlives the holders and its count can still be read at the
	// end. The count starts at 1, then goes to 2 on Set, 3 on Copy, 2 when the copy is deleted and
	// 1 when the holder is cleared.
	sNode keep(node);
	const ITypeFactory *factory = TypeOf<sNode>()->GetFactory();
	const SharedPtrAccessor *accessor = TypeOf<sNode>()->GetSharedPtrAccessor();
	ASSERT_NE(accessor, nullptr);
	EXPECT_EQ(accessor->GetType(), TypeOf<Node>());

	void *holder = factory->New();
	accessor->Set(holder, node);
	EXPECT_EQ(accessor->Get(holder), node);
	EXPECT_EQ(node->get_refcount(), 2);
	void *copy = factory->New();
	factory->Copy(copy, holder);
	EXPECT_EQ(node->get_refcount(), 3);
	factory->Delete(copy);
	EXPECT_EQ(node->get_refcount(), 2);
	accessor->Set(holder, nullptr);
	EXPECT_EQ(accessor->Get(holder), nullptr);
	EXPECT_EQ(node->get_refcount(), 1);
	// The holder is already empty here, so deleting it must not release the node a second time.
	factory->Delete(holder);
	EXPECT_EQ(node->get_refcount(), 1);
}

TEST_F(TypeFactoryTest, ComparatorsCompareValuesOfTheirOwnTypeOnly) {
	float one = 1.0f, also_one = 1.0f, two = 2.0f;
	int int_one = 1;
	string a("a"), other_a("a"), b("b");
	array<int> empty, other_empty, filled;
	ASSERT_TRUE(filled.allocate(2));
	Node *node = new Node();
	// The first two pointers share one node and the third has its own, so the pointer rows test
	// identity and not the contents of the nodes.
	sNode first(node), second(node), different(new Node());
	const Type *unregistered = GetTypeRegistry().GetType("test::Unregistered");

	ConcreteTypeValueComparator<float> floats;
	ConcreteTypeValueComparator<string> strings;
	ConcreteTypeValueComparator<array<int>> arrays;
	ConcreteTypeValueComparator<sNode> pointers;
	ConcreteTypeValueComparator<int> ints;

	// Refers to the comparator through its base class, which lets one table mix comparators of
	// different types.
	struct Case {
		const TypeValueComparator &comparator;
		TypeValue a, b;
		bool equal;
		const char *what;
	};
	// Both values must have the comparator's own type: the ints comparator rejects two identical
	// floats, and two empty values are unequal too. Arrays compare by element storage, so two
	// values built from filled are unequal because each holds its own copy.
	const Case cases[] = {
	    {floats, {TypeOf<float>(), &one}, {TypeOf<float>(), &also_one}, true, "equal floats"},
	    {floats, {TypeOf<float>(), &one}, {TypeOf<float>(), &two}, false, "different floats"},
	    {floats, {TypeOf<float>(), &one}, {TypeOf<int>(), &int_one}, false, "float and int"},
	    {ints, {TypeOf<int>(), &int_one}, {TypeOf<float>(), &one}, false, "int and float"},
	    {floats, {unregistered, &one}, {unregistered, &one}, false, "unregistered type"},
	    {ints, {TypeOf<float>(), &one}, {TypeOf<float>(), &one}, false, "values of another type"},
	    {floats, {}, {}, false, "empty values"},
	    {strings, {TypeOf<string>(), &a}, {TypeOf<string>(), &other_a}, true, "equal texts"},
	    {strings, {TypeOf<string>(), &a}, {TypeOf<string>(), &b}, false, "different texts"},
	    {arrays, {TypeOf<array<int>>(), &empty}, {TypeOf<array<int>>(), &other_empty}, true, "two empty arrays"},
	    {arrays, {TypeOf<array<int>>(), &filled}, {TypeOf<array<int>>(), &filled}, false, "copies of one filled array"},
	    {pointers, {TypeOf<sNode>(), &first}, {TypeOf<sNode>(), &second}, true, "one object"},
	    {pointers, {TypeOf<sNode>(), &first}, {TypeOf<sNode>(), &different}, false, "two objects"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.comparator.Equals(c.a, c.b), c.equal) << c.what;

	// An array value equals itself: the same element storage.
	TypeValue filled_value(TypeOf<array<int>>(), &filled);
	EXPECT_TRUE(arrays.Equals(filled_value, filled_value));
}

} // namespace
} // namespace vx
