/*
 * Checks an index that hands each new name the next number from 0 and finds that number again from
 * the name. Adding a known name returns its old number, and clearing starts the count over.
 */
#include "engine/io/name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using vx::io::NameIndex;

TEST(NameIndex, NumbersNamesInOrderAndKeepsTheFirstOfEachName) {
	NameIndex index;
	EXPECT_EQ(index.Find("a"), NameIndex::none); // empty
	EXPECT_EQ(index.Add("a/b.txt"), 0u);
	EXPECT_EQ(index.Add(""), 1u);
	// The explicit length keeps the byte after the zero; a plain literal would end at "x".
	EXPECT_EQ(index.Add(std::string_view("x\0y", 3)), 2u);
	EXPECT_EQ(index.Add("a/b.txt"), 0u); // already there
	EXPECT_EQ(index.Count(), 3u);
	EXPECT_EQ(index.Find("a/b.txt"), 0u);
	EXPECT_EQ(index.Find(""), 1u);
	EXPECT_EQ(index.Find(std::string_view("x\0y", 3)), 2u);
	for (std::string_view missing : {"x", "A/B.TXT", "a/b.tx", "a/b.txt ", "x\0z"})
		EXPECT_EQ(index.Find(missing), NameIndex::none) << missing;
	EXPECT_EQ(index.Name(2), std::string_view("x\0y", 3));
	index.Clear();
	EXPECT_EQ(index.Count(), 0u);
	EXPECT_EQ(index.Find("a/b.txt"), NameIndex::none);
	EXPECT_EQ(index.Add("c"), 0u);
}

// Grows through many doublings; names that differ only near the end, or are prefixes of each
// other, stay apart.
TEST(NameIndex, FindsEveryNameOfALargeSet) {
	NameIndex index;
	constexpr uint32_t count = 100000;
	// 1001 becomes "data/levels/1/1001", which begins with the whole name of 1, "data/levels/1/1".
	auto name = [](uint32_t i) { return "data/levels/" + std::to_string(i % 1000) + "/" + std::to_string(i); };
	for (uint32_t i = 0; i < count; ++i)
		ASSERT_EQ(index.Add(name(i)), i);
	for (uint32_t i = 0; i < count; ++i) {
		ASSERT_EQ(index.Find(name(i)), i);
		ASSERT_EQ(index.Name(i), name(i));
	}
	EXPECT_EQ(index.Find("data/levels/1/"), NameIndex::none);
	// The numbers added end at count - 1.
	EXPECT_EQ(index.Find(name(count)), NameIndex::none);
}

} // namespace
