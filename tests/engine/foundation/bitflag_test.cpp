/*
 * Checks a set of flag bits held in an integer or an enumeration: asking for bits, raising,
 * dropping, assigning and masking them. Each test carries one object through its steps, so an
 * expected value depends on the steps before it.
 */
#include "engine/foundation/bitflag.h"

#include <gtest/gtest.h>

namespace {

enum Access : uint32_t { AccessRead = 1, AccessWrite = 2, AccessSeek = 4, AccessDelete = 8 };

TEST(Bitflag, TestIsTrueWhenAnyGivenBitIsSet) {
	vx::bitflag<uint32_t> flags(0b0110u);
	struct Case {
		uint32_t bits;
		bool set;
	} cases[] = {{0b0011, true}, {0b1000, false}, {0b0110, true}, {0, false}};
	for (const Case &c : cases)
		EXPECT_EQ(flags.test(c.bits), c.set) << c.bits;
	EXPECT_TRUE(flags.test(vx::bitflag<uint32_t>(0b0100u)));
}

TEST(Bitflag, RaiseDropSetAndClear) {
	vx::bitflag<uint32_t> flags(0b0110u);
	flags.drop(0b0100u);
	EXPECT_EQ(flags.get(), 0b0010u);
	flags.raise(0b1001u);
	EXPECT_EQ(flags.get(), 0b1011u);
	// With false the given bits are dropped, with true they are raised: 1011 without 0011 leaves
	// 1000, and adding 0100 gives 1100.
	flags.set(0b0011u, false);
	EXPECT_EQ(flags.get(), 0b1000u);
	flags.set(0b0100u, true);
	EXPECT_EQ(flags.get(), 0b1100u);
	flags |= 1u;
	flags &= vx::bitflag<uint32_t>(0b0101u);
	EXPECT_EQ(flags.get(), 0b0101u);
	EXPECT_TRUE(flags.any());
	flags.clear();
	EXPECT_TRUE(flags.none());
	EXPECT_TRUE(flags == vx::bitflag<uint32_t>());
}

TEST(Bitflag, HoldsEnumerationBits) {
	vx::bitflag<Access> caps;
	EXPECT_EQ(caps.get(), 0u);
	caps.raise(AccessRead | AccessSeek);
	caps |= AccessWrite;
	EXPECT_EQ(caps.get(), 7u);
	EXPECT_FALSE(caps.test(AccessDelete));
	caps.drop(AccessWrite);
	EXPECT_TRUE(caps == vx::bitflag<Access>(AccessRead | AccessSeek));
}

} // namespace
