#include "engine/math/random.h"

#include <mutex>

namespace vx::math {

namespace {

// xorshf96 with its published start words. Guarded so that concurrent draws cannot tear the
// state; a single thread still sees the exact sequence.
struct Generator {
	std::mutex lock;
	uint32_t x = 123456789u, y = 362436069u, z = 521288629u;

	uint32_t Step() {
		std::lock_guard<std::mutex> guard(lock);
		uint32_t t = x ^ (x << 16);
		t ^= t >> 5;
		t ^= t << 1;
		x = y;
		y = z;
		z = t ^ x ^ y;
		return z;
	}
};

Generator &TheGenerator() {
	static Generator generator;
	return generator;
}

} // namespace

float FRand(float a, float b) {
	const uint32_t word = TheGenerator().Step();
	return float(word & 0xFFFFu) * 0.0000152587890625f * (b - a) + a;
}

uint32_t Rand(uint32_t n) {
	if (n == 0)
		return 0;
	return TheGenerator().Step() % n;
}

} // namespace vx::math
