/*
 * Checks the float RGBA colour type against written-out numbers: arithmetic, packing to 32 bits
 * and back, clamping, greys and distances. Whole colours go through one helper that allows for
 * rounding, while exact comparison is kept for results whose precise arithmetic matters. The tests
 * share no state, so their order is free.
 */
#include "engine/math/color.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace vx;

namespace {

// EXPECT_FLOAT_EQ accepts a difference of up to 4 units in the last place; a NaN channel fails.
void ExpectChannels(const Color &c, float r, float g, float b, float a) {
	EXPECT_FLOAT_EQ(c.r, r);
	EXPECT_FLOAT_EQ(c.g, g);
	EXPECT_FLOAT_EQ(c.b, b);
	EXPECT_FLOAT_EQ(c.a, a);
}

TEST(Color, DefaultsAndNamedColours) {
	ExpectChannels(Color(), 0, 0, 0, 1);
	ExpectChannels(Color(1, 0, 0), 1, 0, 0, 1);
	ExpectChannels(Color::Zero, 0, 0, 0, 0);
	ExpectChannels(Color::Transparent, 0, 0, 0, 0);
	ExpectChannels(Color::Orange, 1, 0.3f, 0, 1);
	ExpectChannels(Color::Grey, 0.5f, 0.5f, 0.5f, 1);
	Color c(5, 5, 5, 5);
	c.Set();
	ExpectChannels(c, 0, 0, 0, 1);
}

TEST(Color, ArithmeticIncludesAlpha) {
	ExpectChannels(Color(2, 0, 0, 1) * 0.5f, 1, 0, 0, 0.5f);
	ExpectChannels(Color(1, 2, 3, 4) + 1, 2, 3, 4, 5);
	ExpectChannels(Color(1, 2, 3, 4) - Color(1, 1, 1, 1), 0, 1, 2, 3);
	ExpectChannels(Color(1, 2, 3, 4) * Color(2, 2, 2, 0.5f), 2, 4, 6, 2);
	EXPECT_EQ((Color(3, 3, 3, 3) / 3.f).a, 3.f * (1.f / 3.f));
	EXPECT_TRUE(Color(1, 2, 3, 4) == Color(1, 2, 3, 4));
	EXPECT_FALSE(Color(1, 2, 3, 4) == Color(1, 2, 3, 4.0000005f)); // alpha compared, no tolerance
	// A plain float == is false for NaN, so this pins that the operator lets a NaN channel match
	// 0.
	EXPECT_TRUE(Color(std::numeric_limits<float>::quiet_NaN(), 2, 3, 4) == Color(0, 2, 3, 4));
}

TEST(Color, Packing) {
	struct Case {
		Color c;
		uint32_t packed;
	};
	// Channels are truncated, not rounded: 0.5 * 255 = 127.5 packs as 0x7F. Values outside 0 to 1
	// do not saturate.
	const Case cases[] = {
	    {{1, 0.5f, 0, 1}, 0xFF007FFFu},          {{1, 1, 1, 1}, 0xFFFFFFFFu}, {{0, 0, 0, 0}, 0u},
	    {{0.2f, 0.4f, 0.6f, 0.8f}, 0xCC996633u}, // 51, 102, 153, 204
	    {{2, -0.5f, 0, 1}, 0xFF00017Fu},         // out of range: 2 gives 127, -0.5 gives 1
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.c.AsInteger(), c.packed) << std::hex << c.c.AsInteger();

	// Red in the lowest byte: memory order R, G, B, A.
	const uint32_t packed = Color(1, 0.5f, 0, 0.2f).AsInteger();
	unsigned char bytes[4];
	// Copying the integer's memory shows the byte order as stored, which is R first only on a
	// little-endian machine.
	std::memcpy(bytes, &packed, 4);
	EXPECT_EQ(bytes[0], 255);
	EXPECT_EQ(bytes[1], 127);
	EXPECT_EQ(bytes[2], 0);
	EXPECT_EQ(bytes[3], 51);
}

TEST(Color, UnpackingAndByteSwap) {
	const Color c = Color::FromInteger(0x80FF0000u);
	EXPECT_EQ(c.r, 0.f);
	EXPECT_EQ(c.g, 0.f);
	EXPECT_EQ(c.b, 255 * 0.003921569f);
	EXPECT_EQ(c.a, 128 * 0.003921569f);
	EXPECT_NEAR(c.a, 0.502f, 0.0005f);
	// Round trip at most one step low.
	for (uint32_t v : {0x00000000u, 0x7F3F1F0Fu, 0xFFFFFFFFu, 0x01020304u}) {
		// Truncation when packing can turn a product just under a whole number into the step
		// below, hence the allowance of one per channel.
		const uint32_t back = Color::FromInteger(v).AsInteger();
		for (int shift = 0; shift < 32; shift += 8) {
			const int before = int((v >> shift) & 0xFF), after = int((back >> shift) & 0xFF);
			EXPECT_TRUE(after == before || after == before - 1) << std::hex << v;
		}
	}
	// All four bytes are reversed, so alpha moves from the top byte to the lowest.
	EXPECT_EQ(Color::ARGBtoRGBA(0xFF102030u), 0x302010FFu);
	EXPECT_EQ(Color::ARGBtoRGBA(0x11223344u), 0x44332211u);
}

TEST(Color, ClampingAndMagnitude) {
	ExpectChannels(Color(1.5f, -0.5f, 0.5f, 2).Clamped(0, 1), 1, 0, 0.5f, 1);
	ExpectChannels(Color(1.5f, -0.5f, 0.5f, 2).Clamped(Color(0, 0, 0.6f, 0), Color(1, 1, 1, 3)), 1, 0, 0.6f, 2);

	// The magnitude is that of r, g, b alone, here 5, but the factor 1/5 also scales alpha from 1
	// to 0.2.
	ExpectChannels(Color(3, 4, 0, 1).ClampedMagnitude(0, 1), 0.6f, 0.8f, 0, 0.2f);
	// Below the tiny guard nothing is stretched up to min.
	ExpectChannels(Color(0.0001f, 0, 0, 1).ClampedMagnitude(0.5f, 1), 0.0001f, 0, 0, 1);
	ExpectChannels(Color(0.3f, 0, 0.4f, 1).ClampedMagnitude(1, 2), 0.6f, 0, 0.8f, 2);
	ExpectChannels(Color(0.3f, 0, 0.4f, 1).ClampedMagnitude(0, 2), 0.3f, 0, 0.4f, 1);
}

TEST(Color, GreysDistanceAndChroma) {
	EXPECT_FLOAT_EQ(Color::White.Grayscale(), 1);
	EXPECT_FLOAT_EQ(Color::White.Fastgray(), 1);
	EXPECT_FLOAT_EQ(Color(0.3f, 0.3f, 0.3f).Fastgray(), 0.3f);
	EXPECT_FLOAT_EQ(Color::Red.Grayscale(), 0.3f);
	EXPECT_FLOAT_EQ(Color::Green.Grayscale(), 0.59f);
	// Alpha counts in the distance: 1 + 4 + 4 + 16 = 25.
	EXPECT_EQ(Color(0, 0, 0, 0).Dist2(Color(1, 2, 2, 4)), 25.f);
	EXPECT_EQ(Color(0, 0, 0, 0).Dist(Color(1, 2, 2, 4)), 5.f);
	ExpectChannels(Color(0.1f, 0.2f, 0.3f, 0.4f).ScaleChroma(2), 0.2f, 0.4f, 0.6f, 0.4f);
}

} // namespace
