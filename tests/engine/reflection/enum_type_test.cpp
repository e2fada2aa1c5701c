/*
 * Checks how enumerations are described, stored in documents by name and converted to and from
 * int. The document tests call the type's own serializer directly, with the in-memory writer and
 * reader on the other side. Order takes one byte and Wide four, so running both shows that loads
 * and stores follow the size of the enumeration.
 */
#include "engine/reflection/enum_type_serializer.h"

#include "engine/reflection/enum_cast.h"
#include "tests/engine/document/memory_document.h"
#include "tests/engine/reflection/test_types.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::MemoryDocumentReader;
using test::MemoryDocumentWriter;
using test::MemoryScope;
using test::MemoryValue;
using test::Order;
using test::Wide;

struct EnumTypeTest : ::testing::Test {
	void SetUp() override { test::RegisterTestTypes(); }
	const Type *order_type = TypeOf<Order>();
	const Type *wide_type = TypeOf<Wide>();
};

TEST_F(EnumTypeTest, EnumerationTypes) {
	EXPECT_TRUE(order_type->IsEnum());
	EXPECT_FALSE(TypeOf<int>()->IsEnum());
	EXPECT_EQ(order_type->GetSize(), 1u);
	EXPECT_EQ(wide_type->GetSize(), 4u);
	ASSERT_EQ(order_type->GetValues().size(), 8u);
	// The last of the eight names shares value 4 with YXZ, which makes writing that value
	// ambiguous; the next test settles which name wins.
	EXPECT_STREQ(order_type->GetValues().begin()[7].key.c_str(), "Default");
	EXPECT_EQ(order_type->GetValues().begin()[7].value, 4u);
	ASSERT_NE(order_type->GetSerializer(), nullptr);
	EXPECT_EQ(order_type->GetSerializer()->GetSerializedType(), TypeOf<string>());
}

TEST_F(EnumTypeTest, WritesTheFirstNameOfTheValue) {
	struct Case {
		Order value;
		bool written;
		const char *name;
	};
	// The value 7 has no name, so Serialize returns false and must leave the document empty.
	const Case cases[] = {
	    {Order::YXZ, true, "YXZ"}, // never the later "Default"
	    {Order::ZYX, true, "ZYX"},
	    {Order::XY, true, "XY"},
	    {static_cast<Order>(7), false, nullptr},
	};
	for (const Case &c : cases) {
		MemoryDocumentWriter writer;
		EXPECT_EQ(order_type->GetSerializer()->Serialize(writer, &c.value, order_type, nullptr, "order"), c.written);
		if (c.written) {
			ASSERT_NE(writer.root.Find("order"), nullptr);
			EXPECT_EQ(*writer.root.Find("order"), MemoryValue(std::string(c.name)));
		} else
			EXPECT_TRUE(writer.root.values.empty()) << "an unnamed value writes nothing";
	}

	// The value has a name here, but the writer turns it down, and that failure has to come back
	// as the result.
	MemoryDocumentWriter refusing;
	refusing.refuse_values = true;
	Order order = Order::XYZ;
	EXPECT_FALSE(order_type->GetSerializer()->Serialize(refusing, &order, order_type, nullptr, "order"));

	Wide wide = Wide::Large;
	MemoryDocumentWriter writer;
	EXPECT_TRUE(wide_type->GetSerializer()->Serialize(writer, &wide, wide_type, nullptr, "wide"));
	EXPECT_EQ(*writer.root.Find("wide"), MemoryValue(std::string("Large")));
}

TEST_F(EnumTypeTest, ReadsExactNamesOnly) {
	MemoryScope root;
	root.Set("default", std::string("Default"));
	root.Set("xyz", std::string("XYZ"));
	root.Set("lower", std::string("yxz"));
	// 4 is the value of YXZ, but it is stored as a number and the serializer reads names, so it is
	// refused.
	root.Set("number", 4);
	root.Set("large", std::string("Large"));
	MemoryDocumentReader reader(root);
	struct Case {
		const char *name;
		bool read;
		Order expected;
	};
	const Case cases[] = {
	    {"default", true, Order::YXZ}, {"xyz", true, Order::XYZ},    {"lower", false, Order::XY},
	    {"number", false, Order::XY},  {"absent", false, Order::XY},
	};
	for (const Case &c : cases) {
		// XY is named by no entry of the document, so finding it afterwards shows that a failed
		// read left the object untouched.
		Order order = Order::XY;
		EXPECT_EQ(order_type->GetSerializer()->Deserialize(reader, &order, order_type, nullptr, c.name), c.read)
		    << c.name;
		EXPECT_EQ(order, c.expected) << c.name;
	}
	Wide wide = Wide::Small;
	EXPECT_TRUE(wide_type->GetSerializer()->Deserialize(reader, &wide, wide_type, nullptr, "large"));
	EXPECT_EQ(wide, Wide::Large);
}

TEST_F(EnumTypeTest, CastsKeepTheEnumerationsWidth) {
	const EnumCast *cast = order_type->GetEnumCast();
	ASSERT_NE(cast, nullptr);
	TypeValue two = cast->FromInt(2);
	EXPECT_EQ(two.GetType(), order_type);
	EXPECT_EQ(*two.Get<Order>(), Order::ZXY);
	EXPECT_EQ(cast->ToInt(two), 2);
	// 258 is 0x102; one byte keeps the low 0x02, so 2 comes back.
	EXPECT_EQ(cast->ToInt(cast->FromInt(258)), 2);
	// A sign-extended byte would give -1 here.
	EXPECT_EQ(cast->ToInt(cast->FromInt(255)), 255) << "zero-extended";

	const EnumCast *wide = wide_type->GetEnumCast();
	// 70000 does not fit in 16 bits, so this fails if fewer than the four bytes are carried.
	EXPECT_EQ(wide->ToInt(wide->FromInt(70000)), 70000);
}

} // namespace
} // namespace vx
