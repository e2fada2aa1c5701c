// A skeleton whose arrays cannot be allocated. Only the address sanitizer's build can refuse a
// large allocation at a fixed size; elsewhere such a request may be granted and touched.
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=512"; }
#endif

namespace vx::core {
namespace {

TEST(ObjectSkeletonAllocationTest, AFailedAllocationLeavesNoSkeleton) {
#if !defined(__SANITIZE_ADDRESS__)
	GTEST_SKIP() << "needs the address sanitizer's allocation limit";
#else
	vx::test::RecordedLog log;
	// The bones fit and the matrices do not; then the bones do not fit either.
	for (const uint32_t count : {20000000u, 0xFFFFFFFFu}) {
		shared_ptr<Object> object(new Object);
		shared_ptr<Node> bone(new Node("bone"));
		ASSERT_TRUE(object->AllocateSkeleton(3));
		ASSERT_TRUE(object->BindBone(2, bone.get()));
		EXPECT_FALSE(object->AllocateSkeleton(count)) << count;
		EXPECT_FALSE(object->HasSkeleton());
		EXPECT_EQ(object->GetBoneCount(), 0u);
		EXPECT_EQ(object->GetBoneMatrix(0), nullptr);
		EXPECT_EQ(bone->get_refcount(), 1) << "the bound bone is released";
		EXPECT_EQ(log.Take("error|"), std::vector<std::string>{"error|Failed to allocate skeleton"}) << count;
		// It can allocate again afterwards.
		EXPECT_TRUE(object->AllocateSkeleton(2));
		EXPECT_EQ(object->GetBoneCount(), 2u);
	}
#endif
}

} // namespace
} // namespace vx::core
