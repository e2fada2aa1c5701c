/*
 * Checks that a picture can be created, copied, cast to its base and deleted through reflection.
 * The type is registered in a local registry, and its factory makes one object, which is then
 * compared with a picture built directly.
 */
#include "engine/picture/picture_type.h"

#include "engine/picture/agg_renderer_interface.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_factory.h"
#include "engine/reflection/type_registry.h"
#include "tests/engine/picture/picture_test_support.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

TEST(PictureTypeTest, RegisteredAsASharedObjectMadeEmptyAndCopiedByAssignment) {
	TypeRegistry registry;
	RegisterPictureType(registry);
	const Type *type = registry.GetType("vx::Picture");
	ASSERT_NE(type, nullptr);
	EXPECT_EQ(type->GetSize(), sizeof(Picture));
	ASSERT_EQ(type->GetBaseTypeCount(), 1u);
	EXPECT_STREQ(type->GetBaseType(0)->GetName(), "vx::shared_object");
	ASSERT_NE(type->GetFactory(), nullptr);

	// The new object has no references, so the test owns this raw pointer. From here on it uses
	// only EXPECT checks, so that a failed one still reaches Delete.
	auto *made = static_cast<Picture *>(type->GetFactory()->New());
	EXPECT_EQ(made->GetFormat(), Picture::InvalidFormat);
	EXPECT_EQ(made->get_refcount(), 0);

	Picture source(2, 1, Picture::RGB8);
	FillCounting(source);
	source.SetPenColorRGBA(0.5f, 0, 0);
	type->GetFactory()->Copy(made, &source);
	EXPECT_EQ(Bytes(*made), Bytes(source));
	EXPECT_EQ(made->GetRenderer().pen_color.r, 0.5);

	// The cast to the base reaches the shared object inside the picture.
	EXPECT_EQ(type->Cast(made, type->GetBaseType(0)), static_cast<shared_object *>(made));
	type->GetFactory()->Delete(made);
}

} // namespace
} // namespace vx::test
