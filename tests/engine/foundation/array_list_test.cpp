/*
 * Checks lists that keep their elements in slots and the order of the elements in a separate index
 * array. The first size() entries of index() name the occupied slots in list order; the entries
 * after them name the free slots, the next one to be used first. Inserting and erasing reorder the
 * index, while reserve and copying pack the elements into the leading slots. The shared and auto
 * lists add reference counting and deletion, which their tests follow through reference counts and
 * destructor runs.
 */
#include "engine/foundation/array_list.h"
#include "engine/foundation/map.h"

#include "engine/foundation/string.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

struct Counted : vx::shared_object {};

struct Owned {
	static inline int deleted = 0;
	~Owned() { ++deleted; }
};

// What a shared list leaves in a slot once its element is removed.
const uintptr_t released = 0xF1C1F1C1u;

template <class L> std::string text(const L &list) {
	std::string out;
	for (char c : list)
		out += c;
	return out;
}

// Copies just the occupied part of the index, so the result shows which slot each list position
// lives in.
template <class L> std::vector<uint32_t> slots(const L &list) {
	return std::vector<uint32_t>(list.index(), list.index() + list.size());
}

TEST(ArrayList, StartsWithRoomForEightAndGrowsOnTheNinth) {
	vx::array_list<int> list;
	EXPECT_EQ(list.capacity(), 8u);
	EXPECT_EQ(slots(list).size(), 0u);
	EXPECT_EQ(std::vector<uint32_t>(list.index(), list.index() + 8), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
	for (int i = 0; i < 8; ++i)
		list.push_back(i);
	EXPECT_EQ(list.capacity(), 8u);
	list.push_back(8);
	EXPECT_EQ(list.capacity(), 16u);
	for (uint32_t i = 0; i < 9; ++i)
		EXPECT_EQ(list[i], int(i));
}

TEST(ArrayList, ErasedSlotIsReusedByTheNextInsertion) {
	vx::array_list<char> list;
	for (char c : {'a', 'b', 'c'})
		list.push_back(c);
	list.erase(0u);
	EXPECT_EQ(text(list), "bc");
	EXPECT_EQ(list.index()[2], 0u); // the next free slot
	list.push_back('d');
	EXPECT_EQ(text(list), "bcd");
	// Erasing a freed slot 0, and d took it although it stands last in the list. The x below goes
	// to slot 3, the next free one.
	EXPECT_EQ(slots(list), (std::vector<uint32_t>{1, 2, 0}));
	EXPECT_EQ(list.data()[0], 'd');
	list.insert(1, 'x');
	EXPECT_EQ(text(list), "bxcd");
	EXPECT_EQ(slots(list), (std::vector<uint32_t>{1, 3, 2, 0}));
}

TEST(ArrayList, ReservePacksTheList) {
	vx::array_list<char> list;
	for (char c : {'a', 'b', 'c', 'd', 'e'})
		list.push_back(c);
	list.erase(1u);
	list.insert(0, 'f');
	list.erase(2u);
	list.insert(2, 'g');
	ASSERT_EQ(text(list), "fagde");
	// The edits leave the slot order 1 0 2 3 4: f took slot 1, freed by b, and g took slot 2,
	// freed by c.
	ASSERT_NE(slots(list), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
	list.reserve(12);
	EXPECT_EQ(text(list), "fagde");
	EXPECT_EQ(slots(list), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
	EXPECT_EQ(list.data()[2], 'g');
	EXPECT_EQ(list.index()[11], 11u);
	list.reserve(3);
	EXPECT_EQ(text(list), "fag");
	EXPECT_EQ(list.capacity(), 3u);
	list.reserve(0);
	EXPECT_EQ(list.size(), 0u);
	EXPECT_EQ(list.index(), nullptr);
	list.push_back('z');
	EXPECT_EQ(list.capacity(), 2u);
}

TEST(ArrayList, EraseHalvesAMostlyEmptyBlock) {
	vx::array_list<int> list;
	for (int i = 0; i < 16; ++i)
		list.push_back(i);
	// Ten erasures here and one below leave the values 11 to 15. Six elements still keep the block
	// of 16, five halve it.
	while (list.size() > 6)
		list.erase(0u);
	EXPECT_EQ(list.capacity(), 16u);
	list.erase(0u);
	EXPECT_EQ(list.capacity(), 8u);
	for (uint32_t i = 0; i < 5; ++i)
		EXPECT_EQ(list[i], int(11 + i));
}

// A list asked for a starting room has exactly that room; with none it holds no block until the
// first insertion, then grows and keeps its elements in order as any list does. A map inherits
// the same start.
TEST(ArrayList, StartsWithTheRoomAskedFor) {
	for (uint32_t room : {0u, 1u, 3u, 8u, 100u}) {
		SCOPED_TRACE(room);
		vx::array_list<int> list(vx::with_capacity, room);
		EXPECT_EQ(list.capacity(), room);
		EXPECT_EQ(list.size(), 0u);
		EXPECT_EQ(list.data() == nullptr, room == 0);
		for (int i = 0; i < 20; ++i)
			list.push_back(i);
		EXPECT_GE(list.capacity(), 20u);
		for (uint32_t i = 0; i < 20; ++i)
			EXPECT_EQ(list[i], int(i));
		list.erase(0u);
		EXPECT_EQ(list[0], 1);
	}
	vx::map<vx::string, int> map(vx::with_capacity, 0);
	EXPECT_EQ(map.capacity(), 0u);
	map[vx::string("a")] = 1;
	map[vx::string("b")] = 2;
	EXPECT_EQ(map[vx::string("a")], 1);
	EXPECT_EQ(map.size(), 2u);
}

TEST(ArrayList, ClearKeepsOrFreesTheBlock) {
	vx::array_list<vx::string> list;
	for (const char *t : {"a", "b", "c"})
		list.push_back(t);
	list.erase(0u);
	// The erase left the index starting 1 2 0. Clearing also restores its initial order, so d
	// below lands in slot 0.
	list.clear(false);
	EXPECT_EQ(list.size(), 0u);
	EXPECT_EQ(std::vector<uint32_t>(list.index(), list.index() + 8), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
	list.push_back("d");
	EXPECT_EQ(list.index()[0], 0u);
	list.clear(true);
	EXPECT_EQ(list.capacity(), 0u);
	EXPECT_EQ(list.data(), nullptr);
}

TEST(ArrayList, AssignmentCopiesInListOrderIntoLeadingSlots) {
	vx::array_list<vx::string> source;
	for (const char *t : {"x", "y", "z"})
		source.push_back(t);
	source.erase(0u);
	source.push_back("w"); // y z w in slots 1 2 0
	ASSERT_EQ(source.index()[0], 1u);
	// Seven more make ten elements and a capacity of 16, so the copy, which starts with 8, has to
	// take over the larger one.
	for (int i = 0; i < 7; ++i)
		source.push_back("pad");
	vx::array_list<vx::string> copy;
	copy.push_back("old");
	copy = source;
	EXPECT_EQ(copy.capacity(), source.capacity());
	ASSERT_EQ(copy.size(), source.size());
	for (uint32_t i = 0; i < copy.size(); ++i) {
		EXPECT_EQ(copy.index()[i], i);
		EXPECT_EQ(copy[i], source[i]);
	}
	vx::array_list<vx::string> constructed(source);
	EXPECT_EQ(constructed[0], "y");
	EXPECT_EQ(constructed.data()[2], "w");
}

// Growth moves every element, also the one being appended.
TEST(ArrayList, AppendingAnOwnElementWhenFullCopiesItFirst) {
	vx::array_list<vx::string> list;
	for (int i = 0; i < 8; ++i)
		list.push_back(i ? "other" : "first");
	list.push_back(list[0]);
	EXPECT_EQ(list[8], "first");
}

TEST(SharedArrayList, RemoveDropsEveryMatchAndItsReference) {
	Counted *a = new Counted, *b = new Counted;
	// The test's own references keep both objects alive, so their counts can still be read after
	// the lists are gone.
	a->add_ref();
	b->add_ref();
	{
		vx::shared_array_list<Counted *> list;
		for (Counted *p : {a, b, a, a, b})
			list.push_back(p);
		// One reference of the test and three of the list. b stands at 1 + 2 = 3, and the copy
		// below brings it to 5.
		EXPECT_EQ(a->get_refcount(), 4);
		list.reserve(32);
		list.remove(a);
		EXPECT_EQ(a->get_refcount(), 1);
		EXPECT_EQ(list.size(), 2u);
		EXPECT_EQ(list.capacity(), 32u); // no halving
		EXPECT_EQ(list[0], b);
		EXPECT_EQ(list[1], b);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(list.data()[0]), released);
		vx::shared_array_list<Counted *> copy = list;
		EXPECT_EQ(b->get_refcount(), 5);
	}
	EXPECT_EQ(b->get_refcount(), 1);
	a->remove_ref();
	b->remove_ref();
}

TEST(AutoArrayList, RemovalDeletesOwnedObjects) {
	static_assert(!std::is_copy_constructible_v<vx::auto_array_list<Owned *>>);
	Owned::deleted = 0;
	{
		vx::auto_array_list<Owned *> list;
		for (int i = 0; i < 4; ++i)
			list.push_back(i == 1 ? nullptr : new Owned);
		list.erase(0u);
		EXPECT_EQ(Owned::deleted, 1);
		// The list is now a null and two objects; cutting it to two positions deletes the last
		// object.
		list.reserve(2);
		EXPECT_EQ(Owned::deleted, 2);
		// The move hands over the one object left. If both lists still held it, it would be
		// deleted twice.
		vx::auto_array_list<Owned *> moved = std::move(list);
	}
	EXPECT_EQ(Owned::deleted, 3);
}

} // namespace
