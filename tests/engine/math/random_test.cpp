#include "engine/math/random.h"
#include "engine/math/vector3.h"

#include <gtest/gtest.h>

using namespace vx;

namespace {

// The generator is process-wide and never reseeded, so the whole start sequence is checked in
// one test, in draw order. Expected words come from the published xorshf96 start values:
// low 16 bits of the first words are 41943, 27068, 52435, 15924, 7668, 19487, 45476, 12950,
// 27059, 63326, 48107 (the first two full words are 1588437975 and 2268752316).
float Unit(uint32_t low16) { return float(low16) / 65536.f; }

TEST(Random, StartSequenceIsFixed) {
	EXPECT_EQ(math::Rand(1000), 975u); // 1588437975 % 1000
	EXPECT_EQ(math::Rand(10000000), 2268752316u % 10000000u);

	// Rand(0) draws nothing: the next FRand still sees the third word.
	EXPECT_EQ(math::Rand(0), 0u);
	EXPECT_EQ(math::FRand(0, 1), Unit(52435));

	EXPECT_EQ(math::FRand(5, 5), 5.f); // consumes 15924
	EXPECT_EQ(math::FRand(-1, 1), Unit(7668) * 2 - 1);

	// Components are drawn z first, then y, then x.
	const Vector3 v = Vector3::Random();
	EXPECT_EQ(v.z, Unit(19487) * 2 - 1);
	EXPECT_EQ(v.y, Unit(45476) * 2 - 1);
	EXPECT_EQ(v.x, Unit(12950) * 2 - 1);

	const Vector3 w = Vector3::Random(Vector3(0, 10, 100), Vector3(1, 12, 104));
	EXPECT_EQ(w.z, Unit(27059) * 4 + 100);
	EXPECT_EQ(w.y, Unit(63326) * 2 + 10);
	EXPECT_EQ(w.x, Unit(48107));
}

TEST(Random, DrawsStayInTheirRange) {
	for (int i = 0; i < 10000; ++i) {
		const float f = math::FRand(0, 1);
		ASSERT_GE(f, 0.f);
		ASSERT_LT(f, 1.f);
		ASSERT_LT(math::Rand(7), 7u);
		ASSERT_EQ(math::Rand(1), 0u);
	}
}

} // namespace
