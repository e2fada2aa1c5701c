/*
 * Checks how a VertexLayout gathers attributes into a list ended by LastSemantic while it adds up
 * a one-byte stride. AddAttribute appends an entry or refuses and leaves the layout as it was; End
 * then rounds the stride up to a multiple of 4, and Clear starts the list over. The tests read the
 * packed fields directly as well as through the getters, so a change to the packing shows up here.
 */
#include "engine/renderer/vertex_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using vx::core::VertexAttribute;
using vx::gpu::ValueType;
using vx::gpu::VertexLayout;

// The arguments of one AddAttribute call, in the order it takes them.
struct Attribute {
	VertexAttribute::Semantic semantic;
	uint8_t count;
	ValueType type;
	bool normalize;
};

// Uses EXPECT because a gtest ASSERT returns without a value and so cannot stand in a function
// that returns a layout. End is not called, so the stride is the plain sum.
VertexLayout Build(std::initializer_list<Attribute> attributes) {
	VertexLayout layout;
	for (const Attribute &a : attributes)
		EXPECT_TRUE(layout.AddAttribute(a.semantic, a.count, a.type, a.normalize));
	return layout;
}

TEST(VertexLayout, StridesSumEvenSizesAndEndRoundsToFour) {
	struct Case {
		std::vector<Attribute> attributes;
		int before_end, after_end;
	};
	// An attribute's size is rounded up to an even number as it is added: three bytes after a
	// 12-byte position give 12 + 4 = 16, and a single byte gives 2. The wider rounding waits for
	// End, which takes 14 to 16 and 2 to 4.
	const Case cases[] = {
	    {{{VertexAttribute::Position, 3, vx::gpu::ValueFloat, false},
	      {VertexAttribute::Color0, 4, vx::gpu::ValueUByte, true}},
	     16,
	     16},
	    {{{VertexAttribute::Position, 3, vx::gpu::ValueFloat, false},
	      {VertexAttribute::Color0, 3, vx::gpu::ValueUByte, false}},
	     16,
	     16},
	    {{{VertexAttribute::Position, 3, vx::gpu::ValueFloat, false},
	      {VertexAttribute::UV0, 1, vx::gpu::ValueShort, false}},
	     14,
	     16},
	    {{{VertexAttribute::UV0, 2, vx::gpu::ValueHalfFloat, false}}, 8, 8},
	    {{{VertexAttribute::Color0, 1, vx::gpu::ValueByte, false}}, 2, 4},
	    {{}, 0, 0},
	};
	for (const Case &c : cases) {
		VertexLayout layout;
		for (const Attribute &a : c.attributes)
			ASSERT_TRUE(layout.AddAttribute(a.semantic, a.count, a.type, a.normalize));
		EXPECT_EQ(layout.stride, c.before_end);
		layout.End();
		EXPECT_EQ(layout.stride, c.after_end);
		EXPECT_EQ(layout.GetAttributeCount(), c.attributes.size());
	}
}

TEST(VertexLayout, PacksCountTypeAndNormaliseIntoOneByte) {
	const VertexLayout layout = Build({{VertexAttribute::Position, 3, vx::gpu::ValueFloat, false},
	                                   {VertexAttribute::Color0, 4, vx::gpu::ValueUByte, true}});
	// The low four bits hold the count, 3 and then 4; the type and the normalise flag share the
	// upper four.
	EXPECT_EQ(layout.attributes[0].format, 0x63);
	EXPECT_EQ(layout.attributes[1].format, 0x94);
	EXPECT_EQ(layout.GetSemantic(1), VertexAttribute::Color0);
	EXPECT_EQ(layout.GetCount(1), 4);
	EXPECT_EQ(layout.GetType(1), vx::gpu::ValueUByte);
	EXPECT_TRUE(layout.IsNormalized(1));
	EXPECT_FALSE(layout.IsNormalized(0));
	EXPECT_EQ(layout.GetOffset(0), 0u);
	EXPECT_EQ(layout.GetOffset(1), 12u);
	EXPECT_EQ(layout.attributes[2].semantic, VertexAttribute::LastSemantic) << "the list stays terminated";
}

TEST(VertexLayout, RefusalsChangeNothing) {
	VertexLayout layout = Build({{VertexAttribute::Position, 3, vx::gpu::ValueFloat, false}});
	// A copy of the whole object lets memcmp also catch a stray write behind the terminator, which
	// the getters would not show.
	VertexLayout before = layout;
	struct Case {
		VertexAttribute::Semantic semantic;
		uint8_t count;
		// An int, since some cases hold numbers that are no ValueType; the cast comes at the call.
		int type;
	};
	// A repeated semantic, counts GL cannot take, a type past the table, no semantic.
	for (const Case &c :
	     {Case{VertexAttribute::Position, 2, vx::gpu::ValueFloat}, Case{VertexAttribute::UV0, 0, vx::gpu::ValueFloat},
	      Case{VertexAttribute::UV0, 5, vx::gpu::ValueFloat}, Case{VertexAttribute::UV0, 15, vx::gpu::ValueFloat},
	      Case{VertexAttribute::UV0, 2, vx::gpu::ValueLast}, Case{VertexAttribute::UV0, 2, 200},
	      Case{VertexAttribute::LastSemantic, 2, vx::gpu::ValueFloat}}) {
		EXPECT_FALSE(layout.AddAttribute(c.semantic, c.count, ValueType(c.type)));
		EXPECT_EQ(std::memcmp(&layout, &before, sizeof(layout)), 0);
	}
}

TEST(VertexLayout, EightAttributesAtMostAndNoTerminatorAfterThem) {
	VertexLayout layout;
	for (int i = 0; i < 8; ++i)
		ASSERT_TRUE(layout.AddAttribute(VertexAttribute::Semantic(i), 4, vx::gpu::ValueFloat));
	EXPECT_EQ(layout.GetAttributeCount(), 8u);
	// Four floats take 16 bytes, and 8 * 16 = 128.
	EXPECT_EQ(layout.stride, 128);
	EXPECT_FALSE(layout.AddAttribute(VertexAttribute::Tangent, 1, vx::gpu::ValueFloat));
	EXPECT_EQ(layout.stride, 128);
}

TEST(VertexLayout, TheOneByteStrideNeverWraps) {
	VertexLayout layout;
	for (int i = 0; i < 7; ++i)
		ASSERT_TRUE(layout.AddAttribute(VertexAttribute::Semantic(i), 4, vx::gpu::ValueFloat));
	EXPECT_EQ(layout.stride, 112);
	VertexLayout wide;
	for (int i = 0; i < 7; ++i)
		ASSERT_TRUE(wide.AddAttribute(VertexAttribute::Semantic(i), 4, vx::gpu::ValueInt));
	ASSERT_TRUE(wide.AddAttribute(VertexAttribute::Tangent, 4, vx::gpu::ValueUInt));
	EXPECT_EQ(wide.stride, 128);
	// 253 and more have no multiple of 4 within a byte: End leaves them.
	VertexLayout odd;
	// The layouts built above reach no more than 128, so the stride is set by hand to get near the
	// limit. Rounding 253 up would give 256, which is 0 in a byte.
	odd.stride = 253;
	odd.End();
	EXPECT_EQ(odd.stride, 253);
	odd.stride = 250;
	EXPECT_FALSE(odd.AddAttribute(VertexAttribute::UV0, 2, vx::gpu::ValueFloat)) << "250 + 8 would wrap";
	EXPECT_EQ(odd.stride, 250);
}

TEST(VertexLayout, ClearHidesOlderEntriesBehindANewTerminator) {
	VertexLayout layout = Build({{VertexAttribute::Position, 3, vx::gpu::ValueFloat, false},
	                             {VertexAttribute::UV0, 2, vx::gpu::ValueFloat, false},
	                             {VertexAttribute::Color0, 4, vx::gpu::ValueUByte, true}});
	layout.Clear();
	EXPECT_EQ(layout.stride, 0);
	EXPECT_EQ(layout.GetAttributeCount(), 0u);
	// UV0 was listed before Clear, yet it is not refused as a repeat.
	ASSERT_TRUE(layout.AddAttribute(VertexAttribute::UV0, 2, vx::gpu::ValueFloat));
	EXPECT_EQ(layout.GetAttributeCount(), 1u);
	EXPECT_EQ(layout.attributes[1].semantic, VertexAttribute::LastSemantic);
	// UV0 went into slot 0 and the new terminator into slot 1, so Color0 still sits in slot 2
	// where the first build put it, and the count stays 1.
	EXPECT_EQ(layout.attributes[2].semantic, VertexAttribute::Color0) << "older bytes stay, unreachable";
	ASSERT_TRUE(layout.AddAttribute(VertexAttribute::Position, 3, vx::gpu::ValueFloat))
	    << "Position is no longer listed";
}

TEST(VertexLayout, ThePredefinedLayouts) {
	const VertexLayout empty;
	EXPECT_EQ(empty.stride, 0);
	for (const auto &a : empty.attributes) {
		EXPECT_EQ(a.semantic, VertexAttribute::LastSemantic);
		EXPECT_EQ(a.format, 0);
	}
	EXPECT_EQ(vx::gpu::VertexLayoutPosition.stride, 12);
	EXPECT_EQ(vx::gpu::VertexLayoutPosition.GetAttributeCount(), 1u);
	EXPECT_EQ(vx::gpu::VertexLayoutPositionUV0.stride, 20);
	EXPECT_EQ(vx::gpu::VertexLayoutPositionUV0.GetSemantic(1), VertexAttribute::UV0);
	EXPECT_EQ(vx::gpu::VertexLayoutPositionUV0.GetOffset(1), 12u);
}

} // namespace
