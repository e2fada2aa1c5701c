/*
 * Checks how glyph quads are gathered per texture and turned into indexed draws. AddQuad appends
 * four vertices to the entry of the given texture, or opens an entry at the end;
 * DrawRasterFontBatch turns the entries of the host's batch into draws, which RecordingHost
 * records, and empties the batch. The index list belongs to the batch, not to an entry: it grows
 * on demand, serves entry after entry and outlives Clear(false).
 */
#include "engine/font/raster_font_batch.h"

#include "tests/engine/font/recording_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx::render {
namespace {

using test::RecordingHost;

struct Quad {
	Vector3 positions[4];
	tVector2<float> uvs[4];
	Color colors[4];
};

// x marks the quad in each of its arrays: corner i lies at (x + i, i), so positions[4].x of an
// entry tells which quad came second.
Quad MakeQuad(float x) {
	Quad q;
	for (int i = 0; i < 4; ++i) {
		q.positions[i] = Vector3(x + float(i), float(i), 0);
		q.uvs[i] = tVector2<float>(x, float(i));
		q.colors[i] = Color(x, 0, 0, 1);
	}
	return q;
}

class RasterFontBatchTest : public ::testing::Test {
protected:
	gpu::Texture *NewTexture(const char *name) { return renderer.NewTexture(name); }

	// Members are built in this order: host takes the renderer, and batch is a reference into
	// host.
	gpu::Renderer renderer;
	RecordingHost host{renderer};
	RasterFontBatch &batch = host.batch;
};

TEST_F(RasterFontBatchTest, QuadsGroupByTextureInOrderOfFirstUse) {
	shared_ptr<gpu::Texture> a(NewTexture("a")), b(NewTexture("b"));
	const Quad q0 = MakeQuad(0), q1 = MakeQuad(10), q2 = MakeQuad(20);
	batch.AddQuad(q0.positions, q0.uvs, q0.colors, b.get());
	batch.AddQuad(q1.positions, q1.uvs, q1.colors, a.get());
	batch.AddQuad(q2.positions, q2.uvs, q2.colors, b.get());
	ASSERT_EQ(batch.entries.size(), 2u);
	EXPECT_EQ(batch.entries[0].texture.get(), b.get());
	EXPECT_EQ(batch.entries[1].texture.get(), a.get());
	EXPECT_EQ(b->get_refcount(), 2) << "the entry holds one reference";
	const RasterFontBatch::Entry &first = batch.entries[0];
	ASSERT_EQ(first.positions.size(), 8u);
	// Room for 256 vertices, or 64 quads, is there although just two quads are in.
	EXPECT_EQ(first.positions.capacity(), 256u);
	EXPECT_EQ(first.positions[4].x, 20);
	EXPECT_EQ(first.uvs[7].y, 3);
	EXPECT_EQ(first.colors[5].r, 20);

	DrawRasterFontBatch(host);
	ASSERT_EQ(host.draws.size(), 2u);
	EXPECT_EQ(host.draws[0].texture, b.get());
	EXPECT_EQ(host.draws[0].triangles, 4u);
	EXPECT_EQ(host.draws[0].vertices, 8u);
	// A quad is the triangles 0 1 2 and 0 2 3; the second quad adds 4 to each index.
	EXPECT_EQ(host.draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
	EXPECT_EQ(host.draws[0].positions[4].x, 20);
	EXPECT_EQ(host.draws[1].texture, a.get());
	EXPECT_EQ(host.draws[1].triangles, 2u);
	EXPECT_EQ(host.draws[1].colors[0].r, 10);

	EXPECT_TRUE(batch.entries.empty());
	EXPECT_EQ(b->get_refcount(), 1) << "the draw releases the entry's reference";
	DrawRasterFontBatch(host);
	EXPECT_EQ(host.draws.size(), 2u) << "an empty batch draws nothing";
}

TEST_F(RasterFontBatchTest, QuadsWithoutTextureFormTheirOwnEntry) {
	const Quad q = MakeQuad(1);
	batch.AddQuad(q.positions, q.uvs, q.colors, nullptr);
	batch.AddQuad(q.positions, q.uvs, q.colors, nullptr);
	ASSERT_EQ(batch.entries.size(), 1u);
	EXPECT_EQ(batch.entries[0].texture.get(), nullptr);
	EXPECT_EQ(batch.entries[0].positions.size(), 8u);
}

TEST_F(RasterFontBatchTest, TheQuadIndexListOnlyGrows) {
	struct Step {
		uint32_t quads;
		size_t size;
	};
	// The size is six times the largest quad count asked for so far, so asking for 1 after 2 still
	// gives 12.
	for (const Step &s : {Step{0, 0}, Step{2, 12}, Step{1, 12}, Step{3, 18}, Step{2, 18}}) {
		SCOPED_TRACE(s.quads);
		EXPECT_EQ(batch.GetQuadIndices(s.quads).size(), s.size);
	}
	EXPECT_EQ(batch.quad_indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
	// A list left with a partial quad at its end is completed from the last whole quad on.
	batch.quad_indices.resize(20);
	const std::vector<uint16_t> &grown = batch.GetQuadIndices(4);
	ASSERT_EQ(grown.size(), 24u);
	// 20 indices hold 20 / 6 = 3 whole quads. Rewriting starts at index 18, where the fourth quad
	// begins with vertex 3 x 4 = 12.
	EXPECT_EQ(std::vector<uint16_t>(grown.begin() + 18, grown.end()), (std::vector<uint16_t>{12, 13, 14, 12, 14, 15}));
}

TEST_F(RasterFontBatchTest, SixteenBitIndicesCoverOneDrawAndLongerEntriesSplitIntoSeveralDraws) {
	shared_ptr<gpu::Texture> page(NewTexture("page"));
	// A 16-bit index reaches 65536 vertices, which makes 16384 quads a draw; the three more go
	// into a second draw.
	const uint32_t quads = RasterFontBatch::kMaxQuadsPerDraw + 3;
	for (uint32_t i = 0; i < quads; ++i) {
		const Quad q = MakeQuad(float(i));
		batch.AddQuad(q.positions, q.uvs, q.colors, page.get());
	}
	DrawRasterFontBatch(host);
	ASSERT_EQ(host.draws.size(), 2u);
	const test::RecordedDraw &full = host.draws[0], &rest = host.draws[1];
	EXPECT_EQ(full.triangles, 2 * RasterFontBatch::kMaxQuadsPerDraw);
	EXPECT_EQ(full.vertices, 65536u);
	EXPECT_EQ(full.indices.back(), 65535);
	EXPECT_EQ(full.indices[full.indices.size() - 6], 65532);
	EXPECT_EQ(rest.triangles, 6u);
	EXPECT_EQ(rest.vertices, 12u);
	// The second draw counts its indices from 0 again, so its vertex data has to start at its own
	// first quad.
	EXPECT_EQ(rest.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
	EXPECT_EQ(rest.positions[0].x, float(RasterFontBatch::kMaxQuadsPerDraw)) << "the rest starts at its own vertices";
	// Asking for more quads than one draw holds gives the list of one full draw: 6 x 16384 = 98304
	// indices.
	EXPECT_EQ(batch.GetQuadIndices(quads).size(), 6u * RasterFontBatch::kMaxQuadsPerDraw);
}

TEST_F(RasterFontBatchTest, ReserveKeepsEntriesAndClearReleasesThem) {
	shared_ptr<gpu::Texture> page(NewTexture("page"));
	const Quad q = MakeQuad(2);
	batch.AddQuad(q.positions, q.uvs, q.colors, page.get());
	batch.Reserve(8);
	ASSERT_EQ(batch.entries.size(), 1u);
	EXPECT_GE(batch.entries.capacity(), 8u);
	batch.GetQuadIndices(2);
	// Clear(false) drops the entries and with them their texture references; Clear(true) also
	// frees the entry array.
	batch.Clear(false);
	EXPECT_TRUE(batch.entries.empty());
	EXPECT_EQ(page->get_refcount(), 1);
	EXPECT_EQ(batch.quad_indices.size(), 12u) << "the index list is not touched";
	batch.Clear(true);
	EXPECT_EQ(batch.entries.capacity(), 0u);
}

// Drawing empties the batch and lets go of its textures, but the next frame's quads go into the
// memory the last frame's grew: a batch filled the same way every frame stops allocating.
TEST_F(RasterFontBatchTest, DrawingKeepsTheMemoryForTheNextFrame) {
	shared_ptr<gpu::Texture> first(NewTexture("first")), second(NewTexture("second"));
	const Quad q = MakeQuad(1);
	// 4000 vertices are far more than the first 256, so the arrays have to grow.
	for (int i = 0; i < 1000; ++i)
		batch.AddQuad(q.positions, q.uvs, q.colors, first.get());
	const uint32_t grown = batch.entries[0].positions.capacity();
	const Vector3 *storage = batch.entries[0].positions.data();
	DrawRasterFontBatch(host);
	EXPECT_TRUE(batch.entries.empty());
	EXPECT_EQ(first->get_refcount(), 1);

	// The storage is not tied to a texture: the new entry for second takes over what first had.
	batch.AddQuad(q.positions, q.uvs, q.colors, second.get());
	ASSERT_EQ(batch.entries.size(), 1u);
	EXPECT_EQ(batch.entries[0].texture.get(), second.get());
	EXPECT_EQ(batch.entries[0].positions.size(), 4u);
	EXPECT_EQ(batch.entries[0].positions.data(), storage);
	EXPECT_EQ(batch.entries[0].positions.capacity(), grown);
	EXPECT_GE(batch.entries[0].uvs.capacity(), 4000u);
	EXPECT_GE(batch.entries[0].colors.capacity(), 4000u);
	DrawRasterFontBatch(host);
	ASSERT_EQ(host.draws.size(), 2u);
	EXPECT_EQ(host.draws[1].texture, second.get());
	EXPECT_EQ(host.draws[1].vertices, 4u) << "nothing of the last frame is drawn again";

	// Released storage starts afresh.
	batch.AddQuad(q.positions, q.uvs, q.colors, first.get());
	batch.Clear(true);
	batch.AddQuad(q.positions, q.uvs, q.colors, first.get());
	EXPECT_LT(batch.entries[0].positions.capacity(), grown);
}

} // namespace
} // namespace vx::render
