/*
 * Registers small local types through the chained ReflectValue and RegisterArrayType helpers, then
 * checks what the resulting Type reports and writes. Each test has its own registry and fills it
 * with the basic types first, because the fields are floats and are looked up in that registry.
 * The ReflectedTypeName overloads, chosen by tag type, supply the names under which the local
 * types are registered and later found.
 */
#include "engine/reflection/type_registration.h"

#include "engine/reflection/basic_types.h"

#include <gtest/gtest.h>

#include <memory>

namespace vx {
namespace {

// A matrix-like value whose cells are reached through an accessor object.
struct Grid {
	// Starts with the same 1, 0, 0, 1 that the accessor properties are given as defaults, so an
	// untouched Grid counts as default.
	float cells[4] = {1, 0, 0, 1};
};
struct GridCell {
	int index;
	float Get(const Grid &grid) const { return grid.cells[index]; }
	void Set(Grid &grid, const float &value) const { grid.cells[index] = value; }
};
struct Point {
	float x = 0, y = 0;
	bool operator==(const Point &other) const { return x == other.x && y == other.y; }
};

constexpr const char *ReflectedTypeName(TypeTag<Grid>) { return "test::Grid"; }
constexpr const char *ReflectedTypeName(TypeTag<Point>) { return "test::Point"; }
constexpr const char *ReflectedTypeName(TypeTag<array<Point>>) { return "test::array<Point>"; }

TEST(TypeRegistration, AccessorPropertiesWithDefaults) {
	TypeRegistry registry;
	RegisterBasicTypes(registry);
	Type *type = ReflectValue<Grid>(registry)
	                 .AccessorProperty<float>("m00", GridCell{0}, 1.f)
	                 .AccessorProperty<float>("m01", GridCell{1}, 0.f)
	                 .AccessorProperty<float>("m10", GridCell{2}, 0.f)
	                 .AccessorProperty<float>("m11", GridCell{3}, 1.f);
	ASSERT_EQ(type->GetFieldCount(), 4u);
	Grid grid;
	EXPECT_TRUE(type->IsDefault(&grid));
	float two = 2;
	ASSERT_TRUE(type->GetField("m10")->Set(&grid, TypeValue(registry.FindType("float"), &two)));
	// m10 was registered with GridCell{2}, so the write has to land in cells[2].
	EXPECT_EQ(grid.cells[2], 2);
	EXPECT_FALSE(type->GetField("m10")->IsDefault(&grid));
	EXPECT_TRUE(type->GetField("m11")->IsDefault(&grid));
	// One field away from its default is enough to make the whole value non-default.
	EXPECT_FALSE(type->IsDefault(&grid));
	// The accessor offers only Get and Set, so there is no address of a float to hand out.
	EXPECT_EQ(type->GetField("m10")->GetPtr(&grid), nullptr);
}

TEST(TypeRegistration, RepeatedFieldNameKeepsTheFirstAndItsSettings) {
	TypeRegistry registry;
	RegisterBasicTypes(registry);
	Type *type = ReflectValue<Point>(registry)
	                 .Field("x", &Point::x, 5.f)
	                 .Hint("first")
	                 .Field("x", &Point::y, 7.f)
	                 .Hint("second");
	ASSERT_EQ(type->GetFieldCount(), 1u);
	// The dropped second x takes its settings along: neither its hint nor its default of 7 reaches
	// the field that was kept.
	EXPECT_STREQ(type->GetField("x")->GetHint(), "first");
	EXPECT_EQ(*type->GetField("x")->GetDefault().Get<float>(), 5.f);
}

TEST(TypeRegistration, ArrayOfARegisteredValue) {
	TypeRegistry registry;
	RegisterBasicTypes(registry);
	// The array may be registered before its element: the element type is filled in later.
	Type *points = RegisterArrayType<Point>(registry);
	ReflectValue<Point>(registry).Field("x", &Point::x).Field("y", &Point::y);
	EXPECT_EQ(registry.FindType("test::array<Point>"), points);

	array<Point> values;
	std::unique_ptr<ContainerWriteInterface> writer(points->MakeContainerWriteInterface(&values));
	// Makes index 1 valid for the Set and for values[1] below.
	ASSERT_TRUE(writer->Reserve(2));
	EXPECT_EQ(writer->GetWrappedType(), registry.FindType("test::Point"));
	EXPECT_EQ(writer->GetWrappedType()->GetFieldCount(), 2u);
	Point point{3, 4};
	EXPECT_TRUE(writer->Set(1, TypeValue(registry.FindType("test::Point"), &point)));
	EXPECT_EQ(values[1], point);
}

} // namespace
} // namespace vx
