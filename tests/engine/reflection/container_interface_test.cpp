/*
 * Checks the read and write views that reflected containers hand out: how they resize, how they
 * check index and type, and whether a read gives a copy or a pointer into the container. The array
 * tests wrap an array with Writer() or Reader(), change it on one side and look at it from the
 * other. The list test gets its views straight from a ListInterfaceFactory. The array views come
 * from the registered array type, so SetUp registers the types before a test body runs.
 */
#include "engine/reflection/array_interface.h"

#include "engine/reflection/list_interface.h"
#include "tests/engine/reflection/test_types.h"

#include <gtest/gtest.h>

#include <memory>

namespace vx {
namespace {

struct ContainerTest : ::testing::Test {
	void SetUp() override { test::RegisterTestTypes(); }

	// The caller owns the returned view, hence the unique_ptr. The view works on the caller's
	// array, which therefore has to outlive it.
	template <class T> static std::unique_ptr<ContainerWriteInterface> Writer(array<T> &container) {
		return std::unique_ptr<ContainerWriteInterface>(TypeOf<array<T>>()->MakeContainerWriteInterface(&container));
	}
	template <class T> static std::unique_ptr<ContainerReadInterface> Reader(const array<T> &container) {
		return std::unique_ptr<ContainerReadInterface>(TypeOf<array<T>>()->MakeContainerReadInterface(&container));
	}
};

TEST_F(ContainerTest, ReserveFollowsTheArraysAllocate) {
	struct Case {
		uint32_t before, reserve, after;
		bool fresh_block;
	};
	// Shrinking by fewer than 1024 elements keeps the block and the old count: 1029 to 6 drops
	// 1023 and stays at 1029, while 1030 to 6 drops 1024 and ends at 6. Asking for the present
	// size, 10 to 10, is listed as a new block.
	const Case cases[] = {
	    {0, 5, 5, true},    {10, 5, 10, false},     {2000, 5, 5, true}, {10, 10, 10, true},
	    {2000, 0, 0, true}, {1029, 6, 1029, false}, {1030, 6, 6, true},
	};
	for (const Case &c : cases) {
		array<float> numbers;
		ASSERT_TRUE(numbers.allocate(c.before));
		for (uint32_t i = 0; i < c.before; ++i)
			numbers[i] = 9;
		const float *block = numbers.data();
		auto writer = Writer(numbers);
		EXPECT_TRUE(writer->Reserve(c.reserve));
		EXPECT_EQ(numbers.count(), c.after) << c.before << " -> " << c.reserve;
		// Addresses are compared for kept blocks alone; a new allocation may land on the old
		// address, so a difference could not be demanded there.
		if (!c.fresh_block) {
			EXPECT_EQ(numbers.data(), block);
			EXPECT_EQ(numbers[0], 9) << "a kept block keeps its elements";
		}
	}
}

TEST_F(ContainerTest, ReserveMakesEmptyStrings) {
	array<string> names;
	auto writer = Writer(names);
	ASSERT_TRUE(writer->Reserve(3));
	ASSERT_EQ(names.count(), 3u);
	EXPECT_TRUE(names[2].empty());
	string text("x");
	EXPECT_TRUE(writer->Set(2, TypeValue(TypeOf<string>(), &text)));
	EXPECT_TRUE(names[2] == "x");
	// Growing from 3 to 2000 replaces the block, so the "x" set above must not survive in element
	// 2.
	ASSERT_TRUE(writer->Reserve(2000)) << "releases the strings it replaces";
	EXPECT_TRUE(names[2].empty());
}

TEST_F(ContainerTest, ElementsAreReadAsIndependentValues) {
	array<string> names;
	ASSERT_TRUE(names.allocate(2));
	names[1] = "original";
	auto reader = Reader(names);
	EXPECT_EQ(reader->GetWrappedType(), TypeOf<string>());
	EXPECT_EQ(reader->GetSize(), 2u);
	TypeValue element = reader->Get(1);
	ASSERT_EQ(element.GetType(), TypeOf<string>());
	// Get copied the string, so this change must not reach `element`, whereas GetPtr gives the
	// address of the live element.
	names[1] = "changed";
	EXPECT_TRUE(*element.Get<string>() == "original");
	EXPECT_EQ(reader->GetPtr(1), &names[1]);
}

TEST_F(ContainerTest, IndexAndValueTypeAreChecked) {
	array<int> numbers;
	ASSERT_TRUE(numbers.allocate(2));
	numbers[0] = 1;
	numbers[1] = 2;
	auto reader = Reader(numbers);
	auto writer = Writer(numbers);
	// With two elements, index 2 is the first one out of range.
	EXPECT_TRUE(reader->Get(2).IsEmpty());
	EXPECT_EQ(reader->GetPtr(2), nullptr);
	EXPECT_EQ(writer->GetPtr(2), nullptr);

	int seven = 7;
	float real = 7.5f;
	// Same size and bits as the int 7, yet Set refuses it below: the types must match exactly and
	// nothing is converted.
	unsigned int unsigned_seven = 7;
	EXPECT_FALSE(writer->Set(2, TypeValue(TypeOf<int>(), &seven)));
	EXPECT_FALSE(writer->Set(0, TypeValue(TypeOf<float>(), &real)));
	EXPECT_FALSE(writer->Set(0, TypeValue(TypeOf<unsigned int>(), &unsigned_seven)));
	EXPECT_FALSE(writer->Set(0, TypeValue()));
	// The refused calls left element 0 as it was.
	EXPECT_EQ(numbers[0], 1);
	EXPECT_TRUE(writer->Set(1, TypeValue(TypeOf<int>(), &seven)));
	EXPECT_EQ(numbers[1], 7);
	EXPECT_EQ(*reader->Get(1).Get<int>(), 7);

	array<int> empty;
	EXPECT_EQ(Reader(empty)->GetSize(), 0u);
	EXPECT_TRUE(Reader(empty)->Get(0).IsEmpty());
}

TEST_F(ContainerTest, ListsWalkTheirNodes) {
	list<array<int>> lists;
	for (int i = 0; i < 3; ++i) {
		array<int> element;
		ASSERT_TRUE(element.allocate(1));
		element[0] = i;
		lists.push_back(element);
	}
	// The factory is given the element type, not the type of the list.
	ListInterfaceFactory<array<int>> factory(TypeOf<array<int>>());
	std::unique_ptr<ContainerWriteInterface> writer(factory.MakeWriteInterface(&lists));
	std::unique_ptr<ContainerReadInterface> reader(factory.MakeReadInterface(&lists));
	// On a list Reserve appends: the 3 nodes stay and 2 are added, giving 5. An array's Reserve
	// sets the count instead.
	ASSERT_TRUE(writer->Reserve(2));
	EXPECT_EQ(reader->GetSize(), 5u);
	EXPECT_EQ(reader->GetPtr(4), &lists.last()->value);
	EXPECT_EQ(static_cast<const array<int> *>(reader->GetPtr(1))->data()[0], 1);
	EXPECT_EQ(reader->GetPtr(5), nullptr);
	EXPECT_TRUE(reader->Get(5).IsEmpty());

	array<int> replacement;
	ASSERT_TRUE(replacement.allocate(2));
	// Index 4 is the last node, one of the two just added; its whole array is replaced by one of 2
	// elements.
	EXPECT_TRUE(writer->Set(4, TypeValue(TypeOf<array<int>>(), &replacement)));
	EXPECT_EQ(lists.last()->value.count(), 2u);
	int number = 1;
	EXPECT_FALSE(writer->Set(4, TypeValue(TypeOf<int>(), &number)));
	EXPECT_FALSE(writer->Set(5, TypeValue(TypeOf<array<int>>(), &replacement)));
}

} // namespace
} // namespace vx
