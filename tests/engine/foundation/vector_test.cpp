/*
 * Checks the growable array behind vx::vector, shared_vector and auto_vector: how its capacity
 * changes, when elements are copied and destroyed, and who releases the objects that pointer
 * elements refer to. The element types count live copies, references or deletions, so a leaked or
 * doubly released element shows up as a wrong number. The live and deletion counters are static
 * and outlast a test, so a test must bring the live count back to zero, and must reset the
 * deletion count before relying on it.
 */
#include "engine/foundation/vector.h"

#include "engine/foundation/string.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

// Counts live copies; safe to move bytewise like every container element.
struct Tracked {
	static inline int live = 0;
	int value;
	Tracked(int value) : value(value) { ++live; }
	// Copies must be counted too, since their destructors lower live; without this the count would
	// fall below zero.
	Tracked(const Tracked &other) : value(other.value) { ++live; }
	// Assignment neither starts nor ends an object's life, so live stays as it is.
	Tracked &operator=(const Tracked &) = default;
	~Tracked() { --live; }
};

struct Counted : vx::shared_object {};

struct Owned {
	static inline int deleted = 0;
	virtual ~Owned() { ++deleted; }
};

// The value expected in a pointer slot once its element has been released. It is compared as an
// integer and never dereferenced.
const uintptr_t released = 0xF1C1F1C1u;

template <class V> std::vector<int> values(const V &v) {
	std::vector<int> out;
	for (const auto &e : v)
		out.push_back(e.value);
	return out;
}

TEST(Vector, CapacityDoublesThenGrowsBy65536) {
	vx::vector<uint32_t> v;
	EXPECT_EQ(v.capacity(), 0u);
	EXPECT_EQ(v.data(), nullptr);
	std::vector<uint32_t> seen;
	// 196609 is 3 * 65536 + 1, so the last push no longer fits in 196608 slots and forces the
	// growth to 262144.
	for (uint32_t i = 0; i < 196609; ++i) {
		v.push_back(i);
		if (seen.empty() || seen.back() != v.capacity())
			seen.push_back(v.capacity());
	}
	std::vector<uint32_t> expected;
	for (uint32_t c = 2; c <= 65536; c *= 2)
		expected.push_back(c);
	expected.insert(expected.end(), {131072, 196608, 262144});
	EXPECT_EQ(seen, expected);
	for (uint32_t i = 0; i < v.size(); ++i)
		ASSERT_EQ(v[i], i);
	// Reserving less than the size cuts the vector down to its first three elements.
	v.reserve(3);
	EXPECT_EQ(v.size(), 3u);
	EXPECT_EQ(v[2], 2u);
	v.reserve(0);
	EXPECT_EQ(v.data(), nullptr);
	EXPECT_EQ(v.size(), 0u);
}

TEST(Vector, AppendCopiesAfterTheElementsAndGrowsOnceAsPushingWould) {
	struct Case {
		uint32_t before, reserved, appended, capacity;
	};
	// The capacity is the larger of one growth step and the size needed: 3 + 20 = 23 exceeds the
	// doubled 8, while 70000 + 65536 = 135536 is far more than the 70005 needed.
	const Case cases[] = {
	    {0, 0, 0, 0},              // nothing to copy, no block
	    {0, 0, 1, 2},              // the first growth
	    {3, 4, 1, 4},              // fills the block exactly
	    {3, 4, 2, 8},              // one doubling is enough
	    {3, 4, 20, 23},            // past a doubling: exactly what is needed
	    {70000, 70000, 5, 135536}, // past 65536 slots the growth is by 65536
	};
	for (const Case &c : cases) {
		vx::vector<uint32_t> v;
		v.reserve(c.reserved);
		for (uint32_t i = 0; i < c.before; ++i)
			v.push_back(i);
		std::vector<uint32_t> more(c.appended);
		// Appended values start at 1000000, above every earlier value, so an element from the
		// wrong source can't pass the check.
		for (uint32_t i = 0; i < c.appended; ++i)
			more[i] = 1000000 + i;
		v.append(more.data(), c.appended);
		ASSERT_EQ(v.size(), c.before + c.appended) << c.before << "+" << c.appended;
		EXPECT_EQ(v.capacity(), c.capacity) << c.before << "+" << c.appended;
		for (uint32_t i = 0; i < v.size(); ++i)
			ASSERT_EQ(v[i], i < c.before ? i : 1000000 + i - c.before) << c.before << "+" << c.appended << " at " << i;
	}
}

TEST(Vector, InsertPlacesBeforeThePosition) {
	vx::vector<Tracked> v;
	for (int i : {1, 2, 4})
		v.push_back(i);
	EXPECT_EQ(v.insert(2, 3).index, 2u);
	v.insert(0, 0);
	v.insert(v.size(), 5);
	EXPECT_EQ(values(v), (std::vector<int>{0, 1, 2, 3, 4, 5}));
	v.erase(1);
	EXPECT_EQ(values(v), (std::vector<int>{0, 2, 3, 4, 5}));
	// The block is freed while v is still in scope, so the count below shows the work of clear and
	// not of the destructor.
	v.clear(true);
	EXPECT_EQ(Tracked::live, 0);
}

// The inserted value may be an element of the same vector that growth or the shift would move.
TEST(Vector, InsertingAnOwnElementCopiesItFirst) {
	vx::vector<vx::string> v;
	v.push_back("first");
	v.push_back("second");
	// The block must be full here, so that the next push has to grow while its argument refers
	// into the old block.
	ASSERT_EQ(v.size(), v.capacity());
	v.push_back(v[0]);
	// There is room this time, so the shift alone would move the argument. The result is second,
	// first, second, first, which fills the four slots and makes the next insert grow again.
	v.insert(0, v[1]);
	v.insert(1, v[3]);
	ASSERT_EQ(v.size(), 5u);
	const char *expected[] = {"second", "first", "first", "second", "first"};
	for (uint32_t i = 0; i < 5; ++i)
		EXPECT_EQ(v[i], expected[i]) << i;
}

TEST(Vector, ReserveIsExactAndDropsTheSurplus) {
	{
		vx::vector<Tracked> v;
		for (int i = 0; i < 8; ++i)
			v.push_back(i);
		Tracked *block = v.data();
		v.reserve(8);
		EXPECT_EQ(v.data(), block); // the current capacity changes nothing
		v.reserve(5);
		EXPECT_EQ(v.capacity(), 5u);
		EXPECT_EQ(values(v), (std::vector<int>{0, 1, 2, 3, 4}));
		EXPECT_EQ(Tracked::live, 5);
		v.reserve(20);
		EXPECT_EQ(values(v), (std::vector<int>{0, 1, 2, 3, 4}));
		EXPECT_EQ(Tracked::live, 5);
		v.reserve(0);
		EXPECT_EQ(v.data(), nullptr);
		EXPECT_EQ(Tracked::live, 0);
	}
	Counted *object = new Counted;
	// The test's own reference keeps the object alive after the vector lets go, so its count can
	// still be read.
	object->add_ref();
	{
		vx::shared_vector<Counted *> shared;
		for (int i = 0; i < 8; ++i)
			shared.push_back(object);
		// Eight elements hold one reference each, plus the test's own. Cutting down to five
		// elements must give three back, leaving 6.
		EXPECT_EQ(object->get_refcount(), 9);
		shared.reserve(5);
		EXPECT_EQ(object->get_refcount(), 6);
	}
	EXPECT_EQ(object->get_refcount(), 1);
	object->remove_ref();
}

TEST(Vector, EraseHalvesAMostlyEmptyBlock) {
	// Erasing from 16 slots keeps the block with 6 elements left, but at 5 it is halved to 8.
	struct Case {
		uint32_t size_after_erase;
		uint32_t capacity;
	} cases[] = {{15, 16}, {6, 16}, {5, 8}};
	vx::vector<int> v;
	v.reserve(16);
	for (int i = 0; i < 16; ++i)
		v.push_back(i);
	for (const Case &c : cases) {
		while (v.size() > c.size_after_erase)
			v.erase(0);
		EXPECT_EQ(v.capacity(), c.capacity) << "size " << c.size_after_erase;
	}
	// Eleven erases at the front leave 11 to 15, which must survive the move to the smaller block.
	EXPECT_EQ(v[0], 11);
	EXPECT_EQ(v[4], 15);
}

TEST(Vector, ClearKeepsOrFreesTheBlock) {
	vx::vector<Tracked> v;
	for (int i = 0; i < 3; ++i)
		v.push_back(i);
	Tracked *block = v.data();
	v.clear(false);
	EXPECT_EQ(v.size(), 0u);
	EXPECT_EQ(v.capacity(), 4u);
	EXPECT_EQ(v.data(), block);
	EXPECT_EQ(Tracked::live, 0);
	v.push_back(7);
	v.clear(true);
	EXPECT_EQ(v.data(), nullptr);
	EXPECT_EQ(v.capacity(), 0u);
	EXPECT_EQ(Tracked::live, 0);
}

TEST(Vector, AssignmentCopiesElementsAndCapacity) {
	vx::vector<Tracked> source;
	source.reserve(10);
	for (int i = 0; i < 3; ++i)
		source.push_back(i);
	vx::vector<Tracked> copy;
	// An element already in the target must be destroyed by the assignment, or the live count
	// below would be 7 instead of 6.
	copy.push_back(99);
	copy = source;
	EXPECT_EQ(copy.capacity(), 10u);
	EXPECT_EQ(values(copy), (std::vector<int>{0, 1, 2}));
	EXPECT_EQ(Tracked::live, 6);
	vx::vector<Tracked> &self = copy;
	// Assigning a vector to itself must keep its elements; clearing the target first would destroy
	// the source.
	copy = self;
	EXPECT_EQ(values(copy), (std::vector<int>{0, 1, 2}));
	vx::vector<Tracked> constructed(source);
	EXPECT_EQ(constructed.capacity(), 10u);
	vx::vector<Tracked> moved(std::move(constructed));
	EXPECT_EQ(constructed.size(), 0u);
	EXPECT_EQ(values(moved), (std::vector<int>{0, 1, 2}));
	// source, copy and moved hold three elements each; the moved-from vector holds none.
	EXPECT_EQ(Tracked::live, 9);
}

TEST(Vector, DeletingThroughTheBaseDestroysTheElements) {
	using base = vx::vector_t<Tracked, vx::default_ownership_policy<Tracked>, vx::DefaultHeapAllocator>;
	base *v = new vx::vector<Tracked>;
	v->push_back(1);
	v->push_back(2);
	delete v;
	EXPECT_EQ(Tracked::live, 0);
}

TEST(Vector, CommandLineConstructorKeepsTheOrder) {
	const char *argv[] = {"morvane", "script.lua", "-x"};
	vx::vector<vx::string> args(3, argv);
	ASSERT_EQ(args.size(), 3u);
	EXPECT_EQ(args[0], "morvane");
	EXPECT_EQ(args[2], "-x");
}

TEST(SharedVector, EachElementHoldsOneReferenceAndReleasedSlotsAreMarked) {
	Counted *a = new Counted, *b = new Counted;
	a->add_ref();
	b->add_ref();
	{
		vx::shared_vector<Counted *> v;
		v.push_back(a);
		v.push_back(b);
		v.push_back(a);
		EXPECT_EQ(a->get_refcount(), 3);
		vx::shared_vector<Counted *> copy = v;
		EXPECT_EQ(a->get_refcount(), 5);
		EXPECT_EQ(b->get_refcount(), 3);
		copy.erase(0);
		EXPECT_EQ(copy[0], b);
		EXPECT_EQ(a->get_refcount(), 4);
		// The count falls to the test's own reference plus the one in copy, which still holds b
		// and a.
		v.clear(false);
		EXPECT_EQ(a->get_refcount(), 2);
		// The size is now 0, so the slots are read through data(), which stays valid because
		// clear(false) keeps the block.
		for (uint32_t i = 0; i < 3; ++i)
			EXPECT_EQ(reinterpret_cast<uintptr_t>(v.data()[i]), released) << i;
	}
	EXPECT_EQ(a->get_refcount(), 1);
	EXPECT_EQ(b->get_refcount(), 1);
	a->remove_ref();
	b->remove_ref();
}

TEST(SharedVector, ReleasingTheLastReferenceDeletesTheObject) {
	vx::shared_vector<Counted *> v;
	// A new object starts without references, so the vector's is the only one and dropping it
	// deletes the object.
	v.push_back(new Counted);
	v.push_back(new Counted);
	v.erase(1);
	v.clear(true); // the sanitizer reports an object that was not deleted
	EXPECT_EQ(v.size(), 0u);
}

TEST(AutoVector, RemovalDeletesOwnedObjectsOnceAndSkipsNull) {
	// A copy would leave two vectors deleting the same objects, so copying must not compile.
	static_assert(!std::is_copy_constructible_v<vx::auto_vector<Owned *>>);
	static_assert(!std::is_copy_assignable_v<vx::auto_vector<Owned *>>);
	Owned::deleted = 0;
	{
		vx::auto_vector<Owned *> v;
		for (int i = 0; i < 6; ++i)
			v.push_back(i == 2 ? nullptr : new Owned);
		// Objects sit in slots 0, 1, 3, 4 and 5. This deletes the first, reserve(3) the last two,
		// and clear the remaining two, which makes 5 with the null passed over.
		v.erase(0);
		EXPECT_EQ(Owned::deleted, 1);
		v.reserve(3); // keeps slots 0..2 (one of them null), deletes two
		EXPECT_EQ(Owned::deleted, 3);
		v.clear(false);
		EXPECT_EQ(Owned::deleted, 5);
		for (uint32_t i = 0; i < 3; ++i)
			EXPECT_EQ(reinterpret_cast<uintptr_t>(v.data()[i]), released) << i;
		v.push_back(new Owned);
		v.push_back(nullptr);
		// Moving hands the new object over without deleting it. Only moved deletes it at the end
		// of the block, so the count rises by exactly one.
		vx::auto_vector<Owned *> moved = std::move(v);
		EXPECT_EQ(Owned::deleted, 5);
	}
	EXPECT_EQ(Owned::deleted, 6);
}

} // namespace
