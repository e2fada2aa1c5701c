/*
 * Tests maps that keep their entries in insertion order and add a missing key when it is looked up
 * with brackets. Lookup by key goes to the first match, and the string map's reference counting is
 * followed through copying, erasing and clearing.
 */
#include "engine/foundation/map.h"

#include <gtest/gtest.h>

namespace {

struct Counted : vx::shared_object {};

TEST(Map, AbsentKeyIsAppendedWithAnEmptyValue) {
	vx::string_map<Counted> names;
	EXPECT_FALSE(names["missing"]);
	EXPECT_EQ(names.size(), 1u);
	EXPECT_EQ(names.at(0).key, "missing");

	vx::map<vx::string, uint32_t> enums;
	enums["Low"] = 1;
	enums["High"] = 4;
	EXPECT_EQ(enums["High"], 4u);
	EXPECT_EQ(enums["Mid"], 0u);
	EXPECT_EQ(enums.size(), 3u);
}

TEST(Map, KeepsInsertionOrderAndTheFirstEqualKeyWins) {
	vx::map<vx::string, int> table;
	// The right side is evaluated before the lookup appends the key, so "c", "a" and "b" get 0, 1
	// and 2.
	for (const char *key : {"c", "a", "b"})
		table[key] = int(table.size());
	table.insert(0, "b")->value = 99;
	const char *order[] = {"b", "c", "a", "b"};
	ASSERT_EQ(table.size(), 4u);
	for (uint32_t i = 0; i < 4; ++i)
		EXPECT_EQ(table.at(i).key, order[i]) << i;
	EXPECT_EQ(table["b"], 99);
	EXPECT_EQ(table.find("b").index, 0u);
	table.erase(table.find("b"));
	// With the front duplicate gone, the original "b" is found again.
	EXPECT_EQ(table["b"], 2);
	EXPECT_TRUE(table.contains("a"));
	EXPECT_FALSE(table.contains("d"));
	EXPECT_EQ(table.find("d"), table.end());
	EXPECT_EQ(table.size(), 3u);
}

TEST(StringMap, EntriesHoldOneReferenceToNonNullValues) {
	Counted *object = new Counted;
	object->add_ref();
	{
		vx::string_map<Counted> mounts;
		mounts["@core/"] = object;
		mounts["@app:"] = object;
		mounts["@none/"];
		// The test's own reference plus two entries; the null value under "@none/" adds none.
		EXPECT_EQ(object->get_refcount(), 3);
		vx::string_map<Counted> copy = mounts;
		EXPECT_EQ(object->get_refcount(), 5);
		EXPECT_EQ(copy["@app:"].get(), object);
		copy.erase(copy.find("@core/"));
		EXPECT_EQ(object->get_refcount(), 4);
		copy.clear(true);
		EXPECT_EQ(object->get_refcount(), 3);
	}
	EXPECT_EQ(object->get_refcount(), 1);
	object->remove_ref();
}

} // namespace
