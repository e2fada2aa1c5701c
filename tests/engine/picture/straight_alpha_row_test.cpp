#include "engine/picture/straight_alpha_row.h"

#include "engine/picture/agg_colors.h"
#include <agg_pixfmt_rgba.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vx {
namespace {

// What AGG's pixel format does with a colour blended at full cover: skip a transparent one, copy an
// opaque one, and hand any other to the straight-alpha blender.
template <class Order> void AggBlend(uint8_t *d, const uint8_t *s) {
	using Blender = agg::blender_rgba<agg::rgba8T<agg::linear>, Order>;
	const uint8_t a = s[Order::A];
	if (a == 0)
		return;
	if (a == 255) {
		for (int c = 0; c < 4; ++c)
			d[c] = s[c];
		return;
	}
	Blender::blend_pix(d, s[Order::R], s[Order::G], s[Order::B], a);
}

// Every pair of destination and source channel values under every alpha (for the first order) or a
// spread of them (for the others), in rows whose lengths leave every remainder of four pixels.
template <class Order> void ExpectAggsBytes(unsigned step) {
	std::vector<uint8_t> source, target;
	for (unsigned a = 0; a < 256; ++a)
		for (unsigned q = 0; q < 256; q += step)
			for (unsigned p = 0; p < 256; p += step) {
				uint8_t s[4], d[4];
				s[Order::R] = uint8_t(q), s[Order::G] = uint8_t(255 - q), s[Order::B] = uint8_t(q ^ 0x5A);
				s[Order::A] = uint8_t(a);
				d[Order::R] = uint8_t(p), d[Order::G] = uint8_t(p ^ 0xA5), d[Order::B] = uint8_t(255 - p);
				d[Order::A] = uint8_t(p);
				source.insert(source.end(), s, s + 4);
				target.insert(target.end(), d, d + 4);
			}
	std::vector<uint8_t> expected = target;
	for (size_t i = 0; i < expected.size(); i += 4)
		AggBlend<Order>(expected.data() + i, source.data() + i);
	const size_t pixels = target.size() / 4;
	size_t done = 0;
	for (size_t length = 0; done < pixels; length = length == 11 ? 1000 : length + 1) {
		const size_t n = std::min(length, pixels - done);
		BlendStraightAlphaRow<Order::A>(target.data() + 4 * done, source.data() + 4 * done, n);
		done += n;
	}
	size_t wrong = 0;
	for (size_t i = 0; i < target.size(); ++i)
		if (target[i] != expected[i] && ++wrong <= 5)
			ADD_FAILURE() << "byte " << i << " (channel " << i % 4 << "): " << int(target[i]) << ", AGG gives "
			              << int(expected[i]) << "; source alpha " << int(source[i - i % 4 + Order::A]);
	EXPECT_EQ(wrong, 0u);
}

TEST(StraightAlphaRow, GivesAggsBlenderBytesForEveryValueAndAlpha) { ExpectAggsBytes<agg::order_rgba>(1); }

TEST(StraightAlphaRow, GivesAggsBlenderBytesWhereverTheAlphaChannelLies) {
	ExpectAggsBytes<agg::order_bgra>(5);
	ExpectAggsBytes<agg::order_argb>(5);
	ExpectAggsBytes<agg::order_abgr>(5);
}

} // namespace
} // namespace vx
