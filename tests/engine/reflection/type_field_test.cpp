/*
 * Checks reading, writing and default handling of registered fields, and the calling of a
 * registered method, with Widget as the subject. Each test changes a local Widget through a
 * TypeField and then inspects the C++ members directly, or does the reverse. Values travel as a
 * TypeValue, whose type decides whether a field accepts them. The registered types are shared by
 * the tests, while the widgets are not.
 */
#include "engine/reflection/type_field.h"

#include "tests/engine/reflection/test_types.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::Node;
using test::Order;
using test::Wide;
using test::Widget;

struct TypeFieldTest : ::testing::Test {
	void SetUp() override { test::RegisterTestTypes(); }
	// This initializer runs while the fixture is constructed, before SetUp, so the pointer may be
	// taken ahead of registration. The tests rely on it being the same type that registration then
	// fills in.
	const Type *widget_type = TypeOf<Widget>();
	TypeField *Field(const char *name) const { return widget_type->GetField(name); }
};

TEST_F(TypeFieldTest, RegistrationOrderTypesAndHints) {
	const char *names[] = {"count", "weight", "name", "order", "wide", "node", "numbers", "Enabled"};
	const char *types[] = {"int",        "float",       "vx::string",     "test::Order",
	                       "test::Wide", "test::sNode", "vx::array<int>", "bool"};
	// Stops the test on a wrong count, so the loop below never asks for a field index that does
	// not exist. Doubled is a method and does not count as a field.
	ASSERT_EQ(widget_type->GetFieldCount(), 8u);
	for (uint32_t i = 0; i < 8; ++i) {
		EXPECT_STREQ(widget_type->GetFieldName(i), names[i]);
		EXPECT_STREQ(widget_type->GetField(i)->GetType()->GetName(), types[i]);
	}
	EXPECT_STREQ(Field("name")->GetHint(), "file");
	EXPECT_EQ(Field("count")->GetHint(), nullptr);
	EXPECT_EQ(widget_type->GetSize(), sizeof(Widget));
}

TEST_F(TypeFieldTest, MembersAreReachedInPlacePropertiesOnlyThroughAccessors) {
	Widget widget;
	EXPECT_EQ(Field("weight")->GetPtr(&widget), &widget.weight);
	EXPECT_EQ(Field("weight")->GetConstPtr(&widget), &widget.weight);
	// A property is reached through its getter and setter, so there is no member address to
	// return, and callers must handle null.
	EXPECT_EQ(Field("Enabled")->GetPtr(&widget), nullptr);
	EXPECT_EQ(Field("Enabled")->GetConstPtr(&widget), nullptr);

	widget.enabled = false;
	TypeValue enabled = Field("Enabled")->Get(&widget);
	ASSERT_EQ(enabled.GetType(), TypeOf<bool>());
	EXPECT_FALSE(*enabled.Get<bool>());

	bool on = true;
	EXPECT_TRUE(Field("Enabled")->Set(&widget, TypeValue(TypeOf<bool>(), &on)));
	EXPECT_TRUE(widget.enabled);
	EXPECT_EQ(widget.enabled_sets, 1) << "a property write goes through the setter";

	// The value read from the field is a copy: it still holds "a" after the member changes to "b".
	widget.name = "a";
	TypeValue name = Field("name")->Get(&widget);
	widget.name = "b";
	EXPECT_TRUE(*name.Get<string>() == "a");
}

// Which values each field accepts. A refused value must leave the member as it was.
TEST_F(TypeFieldTest, SetAcceptsOnlyFittingValues) {
	int integer = 258;
	float real = 2.5f;
	bool flag = false;
	Order order = Order::XY;
	struct Case {
		const char *field;
		const Type *type;
		const void *data;
		bool accepted;
	};
	const Case cases[] = {
	    {"weight", TypeOf<float>(), &real, true}, {"weight", TypeOf<int>(), &integer, false},
	    {"weight", nullptr, nullptr, false},      {"count", TypeOf<float>(), &real, false},
	    {"order", TypeOf<Order>(), &order, true}, {"order", TypeOf<int>(), &integer, true},
	    {"order", TypeOf<float>(), &real, false}, {"Enabled", TypeOf<int>(), &integer, false},
	    {"Enabled", TypeOf<bool>(), &flag, true}, {"numbers", TypeOf<int>(), &integer, false},
	};
	// Every row gets a fresh widget with known values, so a refused write that still touched a
	// member would show up. An empty value is refused by weight, though the shared-pointer field
	// accepts one.
	for (const Case &c : cases) {
		Widget widget;
		widget.weight = 1;
		widget.count = 1;
		widget.order = Order::YZX;
		TypeValue value(c.type, c.data);
		EXPECT_EQ(Field(c.field)->Set(&widget, value), c.accepted)
		    << c.field << " from " << (c.type ? c.type->GetName() : "empty");
		if (!c.accepted) {
			EXPECT_EQ(widget.weight, 1);
			EXPECT_EQ(widget.count, 1);
			EXPECT_EQ(widget.order, Order::YZX);
			EXPECT_TRUE(widget.enabled);
		}
	}
}

TEST_F(TypeFieldTest, IntSetsAnEnumerationAtItsOwnWidth) {
	Widget widget;
	// 258 is 0x102. The enumeration is stored in one byte, so only 0x02 is kept, which is ZXY.
	int value = 258;
	ASSERT_TRUE(Field("order")->Set(&widget, TypeValue(TypeOf<int>(), &value)));
	EXPECT_EQ(static_cast<int>(widget.order), 2) << "the low byte of a 1-byte enumeration";
	// 70000 does not fit in 16 bits, so this passes only if the full 32-bit width of Wide is
	// written.
	value = 70000;
	ASSERT_TRUE(Field("wide")->Set(&widget, TypeValue(TypeOf<int>(), &value)));
	EXPECT_EQ(widget.wide, Wide::Large);
}

TEST_F(TypeFieldTest, SharedPointerFieldsTakeTheirPointeeOrNothing) {
	Widget widget;
	Node *node = new Node();
	// Keeps the node alive after the field lets go of it. The count is 1 here and 2 once the field
	// holds the node too.
	shared_ptr<Node> keep(node);

	ASSERT_TRUE(Field("node")->Set(&widget, TypeValue(TypeOf<Node>(), node)));
	EXPECT_EQ(widget.node.get(), node);
	EXPECT_EQ(node->get_refcount(), 2) << "the field holds one reference";

	test::Texture *texture = new test::Texture();
	shared_ptr<test::Texture> keep_texture(texture);
	// Texture shares the base class of Node but is not the pointee type, so the field refuses it,
	// keeps its node and takes no reference to the texture.
	EXPECT_FALSE(Field("node")->Set(&widget, TypeValue(TypeOf<test::Texture>(), texture)));
	EXPECT_EQ(widget.node.get(), node);
	EXPECT_EQ(texture->get_refcount(), 1);

	// The shared-pointer type itself is the field's own type.
	test::sNode other(new Node());
	// Replacing the pointer releases the old node, whose count drops from 2 to 1.
	ASSERT_TRUE(Field("node")->Set(&widget, TypeValue(TypeOf<test::sNode>(), &other)));
	EXPECT_EQ(widget.node.get(), other.get());
	EXPECT_EQ(node->get_refcount(), 1);

	EXPECT_TRUE(Field("node")->Set(&widget, TypeValue()));
	EXPECT_EQ(widget.node.get(), nullptr);
	EXPECT_EQ(other->get_refcount(), 1);

	// Fills the field again, so that the typed null has something to clear.
	widget.node = node;
	EXPECT_TRUE(Field("node")->Set(&widget, TypeValue(TypeOf<Node>(), nullptr))) << "a typed null empties the field";
	EXPECT_EQ(widget.node.get(), nullptr);

	TypeValue read = Field("node")->Get(&widget);
	EXPECT_EQ(read.GetType(), TypeOf<test::sNode>());
}

TEST_F(TypeFieldTest, DefaultsAndTheirComparators) {
	Widget widget;
	// 3 is the default given at registration, not the member's initial value of 0.
	widget.count = 3;
	EXPECT_TRUE(Field("count")->IsDefault(&widget));
	widget.count = 4;
	EXPECT_FALSE(Field("count")->IsDefault(&widget));

	widget.weight = 0;
	EXPECT_FALSE(Field("weight")->IsDefault(&widget)) << "no comparator: never at its default";

	EXPECT_TRUE(Field("Enabled")->IsDefault(&widget));
	EXPECT_EQ(Field("order")->GetDefault().GetType(), TypeOf<Order>());
	EXPECT_FALSE(Field("weight")->HasDefault());

	// A default of another type is refused.
	EXPECT_FALSE(Field("weight")->SetDefault(7));
	EXPECT_FALSE(Field("weight")->HasDefault());
	int seven = 7;
	EXPECT_FALSE(Field("weight")->SetDefault(TypeValue(TypeOf<int>(), &seven), nullptr));

	// The fields with a registered default all match it: count and order are set here, and Enabled
	// starts as true. The type still reports false, because fields such as weight have no default
	// to compare with.
	Widget fields_at_defaults;
	fields_at_defaults.count = 3;
	fields_at_defaults.order = Order::YXZ;
	EXPECT_FALSE(widget_type->IsDefault(&fields_at_defaults)) << "fields without comparator are never default";
	// With no fields to check, nothing can differ from a default, so the answer is true for
	// whatever object is passed.
	EXPECT_TRUE(GetTypeRegistry().GetType("test::Fieldless")->IsDefault(&widget));
}

TEST_F(TypeFieldTest, ConstMethodCall) {
	Widget widget;
	widget.count = 21;
	TypeMethod *doubled = widget_type->GetMethod("Doubled");
	ASSERT_NE(doubled, nullptr);
	EXPECT_EQ(doubled->GetArgumentCount(), 0u);
	// Index 0 is already past the end for a method without arguments, and the answer is null.
	EXPECT_EQ(doubled->GetArgumentType(0), nullptr);
	EXPECT_EQ(doubled->GetReturnType(), TypeOf<int>());

	// The 5 acts as a marker: a call with the wrong argument count must fail and leave the result
	// alone. The valid call then replaces it with 21 * 2 = 42.
	int untouched = 5;
	TypeValue result(TypeOf<int>(), &untouched);
	TypeValue argument(TypeOf<int>(), &untouched);
	EXPECT_FALSE(doubled->Call(&widget, 1, &argument, &result));
	EXPECT_EQ(*result.Get<int>(), 5);

	EXPECT_TRUE(doubled->Call(&widget, 0, nullptr, &result));
	EXPECT_EQ(*result.Get<int>(), 42);
	// The result pointer is optional, so a caller may ignore the return value.
	EXPECT_TRUE(doubled->Call(&widget, 0, nullptr, nullptr));
}

} // namespace
} // namespace vx
