/*
 * Checks how a TypeValue holds what it is given. Types with a factory, such as int and string, are
 * copied into storage of its own, while a shared object is held by reference and shows up in its
 * reference count. Copying, moving, clearing and assigning are followed through those counts and
 * through the data pointers. The types come from the process-wide registry, so the fixture
 * registers them before each test body.
 */
#include "engine/reflection/type_value.h"

#include "tests/engine/reflection/test_types.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::Node;

struct TypeValueTest : ::testing::Test {
	void SetUp() override { test::RegisterTestTypes(); }
};

TEST_F(TypeValueTest, OwnedValuesAreIndependentCopies) {
	int source = 5;
	TypeValue value(TypeOf<int>(), &source);
	ASSERT_EQ(value.GetType(), TypeOf<int>());
	ASSERT_NE(value.GetData(), &source);
	EXPECT_EQ(value.GetOwner(), nullptr);
	source = 6;
	EXPECT_EQ(*value.Get<int>(), 5);

	TypeValue copy(value);
	ASSERT_NE(copy.GetData(), value.GetData());
	*copy.Get<int>() = 7;
	EXPECT_EQ(*value.Get<int>(), 5);

	string text("hello");
	TypeValue held(TypeOf<string>(), &text);
	text = "changed";
	EXPECT_TRUE(*held.Get<string>() == "hello");
}

TEST_F(TypeValueTest, NullSourceGivesADefaultValue) {
	TypeValue number(TypeOf<int>(), nullptr);
	// For a type with a factory, null means a default value and not an empty one; a null shared
	// object further down is treated differently.
	ASSERT_NE(number.GetData(), nullptr);
	EXPECT_EQ(*number.Get<int>(), 0);
	TypeValue text(TypeOf<string>(), nullptr);
	EXPECT_TRUE(text.Get<string>()->empty());
}

TEST_F(TypeValueTest, SharedObjectsAreReferencedNotCopied) {
	Node *node = new Node();
	shared_ptr<Node> keep(node);
	{
		TypeValue value(TypeOf<Node>(), node);
		// One reference is held by keep and one by value.
		EXPECT_EQ(node->get_refcount(), 2);
		EXPECT_EQ(value.GetData(), node);
		EXPECT_EQ(value.GetOwner(), static_cast<shared_object *>(node));

		TypeValue copy = value;
		EXPECT_EQ(node->get_refcount(), 3);
		EXPECT_EQ(copy.GetData(), node);

		copy.Clear();
		EXPECT_EQ(node->get_refcount(), 2);
		EXPECT_TRUE(copy.IsEmpty());
		EXPECT_EQ(copy.GetData(), nullptr);
	}
	EXPECT_EQ(node->get_refcount(), 1);
}

TEST_F(TypeValueTest, NullSharedObjectIsTypedButHoldsNothing) {
	// No object is created in place of the null, yet the type is kept, also by a copy.
	TypeValue value(TypeOf<Node>(), nullptr);
	EXPECT_EQ(value.GetType(), TypeOf<Node>());
	EXPECT_EQ(value.GetData(), nullptr);
	EXPECT_EQ(value.GetOwner(), nullptr);
	TypeValue copy = value;
	EXPECT_EQ(copy.GetType(), TypeOf<Node>());
	EXPECT_EQ(copy.GetData(), nullptr);
	value.Clear();
}

TEST_F(TypeValueTest, EmptyValues) {
	int source = 1;
	TypeValue empty(nullptr, &source);
	EXPECT_TRUE(empty.IsEmpty());
	EXPECT_EQ(empty.GetData(), nullptr);
	TypeValue copy(empty);
	EXPECT_TRUE(copy.IsEmpty());

	// A type that has no factory and is no shared object cannot hold a value.
	TypeValue nothing(GetTypeRegistry().GetType("test::NoFactory"), &source);
	EXPECT_TRUE(nothing.IsEmpty());
	EXPECT_EQ(nothing.GetData(), nullptr);
}

TEST_F(TypeValueTest, NoneCarriesNothingFromItsSource) {
	const Type *none = TypeOf<TypeNone>();
	EXPECT_EQ(none->GetSize(), 1u);
	unsigned char source = 0xAB;
	TypeValue value(none, &source);
	ASSERT_NE(value.GetData(), nullptr);
	EXPECT_NE(value.GetData(), &source);
	// The marker byte must not turn up in the new value, which shows that the source was not read
	// into it.
	EXPECT_NE(*value.Get<unsigned char>(), 0xAB);
}

TEST_F(TypeValueTest, AssigningFromItselfOrItsOwnDataKeepsTheValue) {
	string text("keep me");
	TypeValue value(TypeOf<string>(), &text);
	TypeValue &alias = value;
	value = alias;
	EXPECT_TRUE(*value.Get<string>() == "keep me");
	// The source is the value's own storage, so the new copy has to be made before the old one is
	// destroyed.
	value.Set(value.GetType(), value.GetData());
	EXPECT_TRUE(*value.Get<string>() == "keep me");

	Node *node = new Node();
	TypeValue held(TypeOf<Node>(), node); // the only reference
	// With a count of 1, releasing the old reference before taking the new one would delete the
	// node.
	held.Set(held.GetType(), held.GetData());
	EXPECT_EQ(node->get_refcount(), 1) << "the object survives being set from itself";
	// Switches from a shared object to a copied string and gives up the last reference, so node
	// must not be used after this.
	held = alias;
	EXPECT_TRUE(*held.Get<string>() == "keep me");
}

TEST_F(TypeValueTest, MoveTakesTheValueAlong) {
	Node *node = new Node();
	shared_ptr<Node> keep(node);
	TypeValue value(TypeOf<Node>(), node);
	TypeValue moved(std::move(value));
	// A move hands the reference over; a count of 3 would mean that it was copied.
	EXPECT_EQ(node->get_refcount(), 2);
	EXPECT_EQ(moved.GetData(), node);
	int number = 4;
	moved = TypeValue(TypeOf<int>(), &number);
	// Overwriting with an int drops the node's reference and leaves only keep.
	EXPECT_EQ(node->get_refcount(), 1);
	EXPECT_EQ(*moved.Get<int>(), 4);
}

} // namespace
} // namespace vx
