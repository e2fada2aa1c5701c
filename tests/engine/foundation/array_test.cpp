/*
 * Checks an array that owns its elements and has two ways to change its size. resize gives the
 * exact count and keeps the leading elements; allocate only promises room, so it either keeps a
 * larger block with its old contents or starts a fresh one. Assignment gives the target its own
 * copies of the elements. All three return a result that tests as true on success.
 */
#include "engine/foundation/array.h"

#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"

#include <gtest/gtest.h>

namespace {

struct Counted : vx::shared_object {};

// Fresh elements read -1, so a kept block shows through its old contents.
struct Marked {
	int value = -1;
	Marked() = default;
	explicit Marked(uint32_t value) : value(int(value)) {}
};

template <class T> vx::array<T> filled(uint32_t n) {
	vx::array<T> a;
	EXPECT_TRUE(a.resize(n));
	for (uint32_t i = 0; i < n; ++i)
		a[i] = T(i);
	return a;
}

TEST(Array, AllocateKeepsABlockAtMost1023TooLarge) {
	// The block is kept when the surplus is 1 to 1023: 2000 - 977 = 1023 keeps it, 2000 - 976 =
	// 1024 does not. An equal count also gets a new block. With a kept block count() stays at the
	// old count, not the request.
	struct Case {
		uint32_t count, request;
		bool keeps_block;
		uint32_t count_after;
	} cases[] = {
	    {100, 90, true, 100},   {100, 0, true, 100},   {2000, 977, true, 2000}, {2000, 976, false, 976},
	    {100, 100, false, 100}, {2000, 10, false, 10}, {10, 50, false, 50},     {0, 5, false, 5},
	};
	for (const Case &c : cases) {
		vx::array<Marked> a = filled<Marked>(c.count);
		EXPECT_TRUE(a.allocate(c.request));
		ASSERT_EQ(a.count(), c.count_after) << c.count << " -> " << c.request;
		for (uint32_t i = 0; i < a.count(); ++i)
			ASSERT_EQ(a[i].value, c.keeps_block ? int(i) : -1) << c.count << " -> " << c.request << " at " << i;
	}
}

TEST(Array, ResizeKeepsTheFirstElements) {
	vx::array<int> a = filled<int>(5);
	const int *block = a.data();
	// Unlike allocate, resize to the same count leaves the block in place.
	EXPECT_TRUE(a.resize(5));
	EXPECT_EQ(a.data(), block);
	EXPECT_TRUE(a.resize(3));
	ASSERT_EQ(a.count(), 3u);
	EXPECT_EQ(a[2], 2);
	EXPECT_TRUE(a.resize(6));
	EXPECT_EQ(a[0] + a[1] + a[2], 3);
	EXPECT_TRUE(a.resize(0));
	EXPECT_EQ(a.data(), nullptr);
}

TEST(Array, NewPointerAndRecordElementsStartEmpty) {
	vx::array<Counted *> pointers;
	ASSERT_TRUE(pointers.allocate(4000));
	for (Counted *p : pointers)
		ASSERT_EQ(p, nullptr);
	vx::array<vx::string> texts;
	ASSERT_TRUE(texts.resize(3));
	EXPECT_TRUE(texts[2].empty());
}

TEST(Array, AssignmentCopiesExactly) {
	vx::array<vx::string> source;
	ASSERT_TRUE(source.resize(2000));
	source[0] = "alpha";
	source[1999] = "omega";
	vx::array<vx::string> copy;
	// A surplus of 500 is one that allocate would keep, yet the assignment must end at exactly
	// 2000.
	ASSERT_TRUE(copy.allocate(2500));
	EXPECT_TRUE(copy = source);
	ASSERT_EQ(copy.count(), 2000u);
	EXPECT_EQ(copy[1999], "omega");
	source[0] = "changed";
	EXPECT_EQ(copy[0], "alpha");
	vx::array<vx::string> &self = copy;
	// Self-assignment must not free the elements before reading them.
	EXPECT_TRUE(copy = self);
	EXPECT_EQ(copy[0], "alpha");
	vx::array<vx::string> empty;
	EXPECT_TRUE(copy = empty);
	EXPECT_EQ(copy.count(), 0u);
	vx::ByteArray bytes;
	ASSERT_TRUE(bytes.resize(3));
	bytes[0] = 'a';
	vx::ByteArray bytes_copy(bytes);
	EXPECT_EQ(bytes_copy.count(), 3u);
	EXPECT_EQ(bytes_copy[0], 'a');
}

TEST(Array, SharedPointerElementsKeepTheirReferencesAcrossResize) {
	Counted *object = new Counted;
	object->add_ref();
	{
		vx::array<vx::shared_ptr<Counted>> a;
		ASSERT_TRUE(a.resize(3));
		EXPECT_FALSE(a[0]);
		a[0] = object;
		a[2] = object;
		EXPECT_EQ(object->get_refcount(), 3);
		ASSERT_TRUE(a.resize(10));
		// The two pointers now live in the new block and the old block's references are gone, so
		// the count stays 3.
		EXPECT_EQ(object->get_refcount(), 3);
		EXPECT_EQ(a[2].get(), object);
		ASSERT_TRUE(a.resize(1));
		// Cutting to one element drops a[2], so 3 - 1 = 2.
		EXPECT_EQ(object->get_refcount(), 2);
		vx::array<vx::shared_ptr<Counted>> copy;
		ASSERT_TRUE(copy = a);
		EXPECT_EQ(object->get_refcount(), 3);
		ASSERT_TRUE(a.allocate(1)); // same count: a new block, the references released
		EXPECT_FALSE(a[0]);
		EXPECT_EQ(object->get_refcount(), 2);
	}
	EXPECT_EQ(object->get_refcount(), 1);
	object->remove_ref();
}

} // namespace
