/*
 * Records lines, triangles, quads, text and geometry from callers and draws them later in the
 * order they came. Each call adds to the current batch if kind, blend mode and depth flags still
 * match, and otherwise starts a new one. The batches and the current settings live in Contents
 * behind one lock, and Flush queues a draw of them on the rendering worker, while Draw runs it at
 * once. A draw empties the batches but keeps the settings, so the next frame starts with the same
 * modes.
 */
#include "engine/render_system/simple_graphic_engine.h"

#include "engine/font/raster_font.h"
#include "engine/foundation/log.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/rendering_worker.h"

#include <mutex>
#include <type_traits>
#include <utility>

namespace vx::render {

using Held = std::lock_guard<critical_section>;

SimpleGraphicEngine::LineBatch::LineBatch() {
	positions.reserve(4);
	colors.reserve(4);
}

void SimpleGraphicEngine::LineBatch::Draw(RenderSystem &system, gpu::Renderer &) {
	// Every two positions make one line, with a colour for each position.
	system.DrawLineAuto(positions.size() / 2, positions.data(), colors.data(), nullptr, nullptr);
}

SimpleGraphicEngine::TriangleBatch::TriangleBatch() {
	positions.reserve(4);
	colors.reserve(4);
}

void SimpleGraphicEngine::TriangleBatch::Draw(RenderSystem &system, gpu::Renderer &) {
	system.DrawTriangleAuto(positions.size() / 3, positions.data(), colors.data(), nullptr, nullptr);
}

SimpleGraphicEngine::TextBatch::TextBatch() { entries.reserve(4); }

void SimpleGraphicEngine::TextBatch::Draw(RenderSystem &system, gpu::Renderer &) {
	// Entries without a font are skipped. The rest are written first and then drawn together by
	// the one call after the loop.
	for (const Data &entry : entries)
		if (entry.font)
			entry.font->Write(system, entry.text.c_str(), entry.position, entry.color, entry.size, snap, true);
	system.DrawRasterFontBatch();
}

SimpleGraphicEngine::QuadBatch::QuadBatch() { vertices.reserve(4); }

void SimpleGraphicEngine::QuadBatch::Draw(RenderSystem &system, gpu::Renderer &) {
	system.DrawQuadsAuto(GetQuadCount(), vertices.data(), texture);
}

void SimpleGraphicEngine::GeometryBatch::Draw(RenderSystem &system, gpu::Renderer &) {
	if (!geometry)
		return;
	vector<RenderPrimitive> primitives;
	// Room for every list in every world; skipped materials only leave some of it unused.
	primitives.reserve(geometry->GetDisplayListCount() * worlds.size());
	for (const Matrix4 &world : worlds)
		for (const DisplayList &list : geometry->display_lists) {
			// A material still loading, failed or without a surface shader has nothing to draw with.
			if (!list.material || !list.material->IsDrawable())
				continue;
			// The primitive borrows raw pointers from the geometry's display lists, which is
			// enough because the primitives are drawn and dropped before this method returns.
			RenderPrimitive p;
			p.index_count = list.index_count;
			p.index_type = list.index_type;
			p.index_buffer = list.index_buffer.get();
			p.vertex_buffer = list.vertex_buffer.get();
			p.vertex_layout = list.vertex_layout;
			p.bounds = list.bounds;
			p.material = list.material.get();
			p.primitive_type = gpu::PrimitiveTriangle;
			p.world = world;
			primitives.push_back(p);
		}
	RenderPass pass;
	pass.pass = RenderPass::Opaque;
	pass.shader = RenderPass::FS_Constant;
	DrawRenderPrimitives(&system, primitives.data(), primitives.size(), pass);
	// The immediate draws after this one change the renderer behind the cache's back.
	system.GetRenderStateCache().Reset();
}

bool SimpleGraphicEngine::Contents::Continues(Kind k) const {
	// This compares the batch with the settings as they are now, not with whether they were ever
	// changed: going to additive and back to alpha with nothing recorded between continues the
	// same batch.
	return current && kind == k && current->blend_mode == blend_mode && current->depth_flags == depth_flags;
}

// Starts a batch with the present settings and makes it current. B has to be the batch type of
// kind k, since later calls cast current by its kind alone. The lock must be held.
template <class B> B *SimpleGraphicEngine::Contents::Start(Kind k) {
	B *batch = nullptr;
	if constexpr (std::is_same_v<B, QuadBatch>) {
		// A quad batch of an earlier frame keeps its storage: a frame of many sprites does not grow
		// its arrays from nothing again.
		if (!spare_quads.empty()) {
			// Taken out of the list before the slot goes, which would delete it.
			batch = std::exchange(spare_quads.back(), nullptr);
			spare_quads.erase(spare_quads.size() - 1);
		}
	}
	if (!batch)
		batch = new B;
	batch->blend_mode = blend_mode;
	batch->depth_flags = depth_flags;
	// The batches list owns the batch; current only points to it and must be cleared whenever the
	// list is.
	batches.push_back(batch);
	current = batch;
	kind = k;
	return batch;
}

// For kinds where matching settings are enough to go on with a batch. Quads and geometry have
// further conditions and check for themselves. The lock must be held by the caller.
template <class B> B *SimpleGraphicEngine::BatchFor(Kind k) {
	Contents &c = *contents;
	return c.Continues(k) ? static_cast<B *>(c.current) : c.Start<B>(k);
}

SimpleGraphicEngine::SimpleGraphicEngine() : contents(new Contents) {}

// A draw still queued shares these contents, so it will find them empty and draw nothing.
SimpleGraphicEngine::~SimpleGraphicEngine() { Discard(); }

// Drops what is recorded but keeps the blend mode, the depth flags, the text snapping and the
// spare quad batches.
void SimpleGraphicEngine::Discard() {
	Held held(contents->lock);
	contents->kind = KindNone;
	contents->current = nullptr;
	contents->batches.clear(true);
}

void SimpleGraphicEngine::SetBlendMode(BlendMode mode) {
	Held held(contents->lock);
	// Batches already recorded keep the mode they started with; the change shows at the next
	// shape, which then starts a new batch.
	contents->blend_mode = mode;
}

BlendMode SimpleGraphicEngine::GetBlendMode() const {
	Held held(contents->lock);
	return contents->blend_mode;
}

void SimpleGraphicEngine::SetDepthTest(bool on) {
	Held held(contents->lock);
	// Only the one bit changes. The bit operations work in int, hence the cast back.
	contents->depth_flags = uint8_t(on ? contents->depth_flags | DepthTest : contents->depth_flags & ~DepthTest);
}

bool SimpleGraphicEngine::GetDepthTest() const {
	Held held(contents->lock);
	return (contents->depth_flags & DepthTest) != 0;
}

void SimpleGraphicEngine::SetDepthWrite(bool on) {
	Held held(contents->lock);
	contents->depth_flags = uint8_t(on ? contents->depth_flags | DepthWrite : contents->depth_flags & ~DepthWrite);
}

bool SimpleGraphicEngine::GetDepthWrite() const {
	Held held(contents->lock);
	return (contents->depth_flags & DepthWrite) != 0;
}

void SimpleGraphicEngine::SetTextSnapping(bool on) {
	Held held(contents->lock);
	contents->text_snapping = on;
}

bool SimpleGraphicEngine::GetTextSnapping() const {
	Held held(contents->lock);
	return contents->text_snapping;
}

uint32_t SimpleGraphicEngine::GetBatchCount() const {
	Held held(contents->lock);
	return contents->batches.size();
}

SimpleGraphicEngine::Kind SimpleGraphicEngine::GetCurrentKind() const {
	Held held(contents->lock);
	return contents->kind;
}

void SimpleGraphicEngine::Line(float x1, float y1, float z1, float x2, float y2, float z2, const Color &color1,
                               const Color &color2) {
	Held held(contents->lock);
	LineBatch *batch = BatchFor<LineBatch>(KindLine);
	// The positions and colours are parallel arrays: each position needs its colour at the same
	// index.
	batch->positions.push_back({x1, y1, z1});
	batch->positions.push_back({x2, y2, z2});
	batch->colors.push_back(color1);
	batch->colors.push_back(color2);
}

void SimpleGraphicEngine::Triangle(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                                   float z3, const Color &color1, const Color &color2, const Color &color3) {
	Held held(contents->lock);
	TriangleBatch *batch = BatchFor<TriangleBatch>(KindTriangle);
	batch->positions.push_back({x1, y1, z1});
	batch->positions.push_back({x2, y2, z2});
	batch->positions.push_back({x3, y3, z3});
	batch->colors.push_back(color1);
	batch->colors.push_back(color2);
	batch->colors.push_back(color3);
}

void SimpleGraphicEngine::Quad(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
                               float x4, float y4, float z4, float u0, float v0, float u1, float v1,
                               gpu::Texture *texture, const Color &color1, const Color &color2, const Color &color3,
                               const Color &color4) {
	Held held(contents->lock);
	Contents &c = *contents;
	QuadBatch *batch = c.Continues(KindQuad) ? static_cast<QuadBatch *>(c.current) : nullptr;
	// Another texture, or a batch whose 16-bit indices are used up, starts a new batch.
	if (!batch || batch->texture != texture || batch->GetQuadCount() >= kMaxQuadsPerBatch)
		batch = c.Start<QuadBatch>(KindQuad);
	// The corners run around the quad: the first two take u0 and the last two u1, while v goes v1,
	// v0, v0, v1.
	const ImmediateVertex corners[4] = {
	    PackImmediateVertex({x1, y1, z1}, color1, {u0, v1}), PackImmediateVertex({x2, y2, z2}, color2, {u0, v0}),
	    PackImmediateVertex({x3, y3, z3}, color3, {u1, v0}), PackImmediateVertex({x4, y4, z4}, color4, {u1, v1})};
	batch->vertices.append(corners, 4);
	batch->texture = texture;
}

void SimpleGraphicEngine::Text(float x, float y, float z, const char *text, const Color &color, RasterFont *font,
                               float size) {
	Held held(contents->lock);
	TextBatch *batch = BatchFor<TextBatch>(KindText);
	TextBatch::Data entry;
	entry.font = font;
	entry.position = {x, y, z};
	entry.text = text;
	entry.color = color;
	entry.size = size;
	batch->entries.push_back(entry);
	batch->snap = contents->text_snapping;
}

void SimpleGraphicEngine::Geometry(float x, float y, float z, float rx, float ry, float rz, float sx, float sy,
                                   float sz, render::Geometry *geometry) {
	if (!geometry)
		return;
	Held held(contents->lock);
	Contents &c = *contents;
	GeometryBatch *batch = c.Continues(KindGeometry) ? static_cast<GeometryBatch *>(c.current) : nullptr;
	// A run of the same geometry shares one batch and adds only a world matrix for each call:
	// three calls with a geometry of two display lists give up to six primitives.
	if (!batch || batch->geometry != geometry)
		batch = c.Start<GeometryBatch>(KindGeometry);
	batch->geometry = geometry;
	batch->worlds.push_back(Matrix4::TransformationMatrix(Vector3(x, y, z), Vector3(rx, ry, rz), Vector3(sx, sy, sz)));
}

// The contents are shared, not copied, so shapes recorded after this call but before the worker
// runs it are drawn too. The system must stay alive until then.
void SimpleGraphicEngine::Flush(RenderSystem &system) {
	// The draw holds the contents, not the engine; the render system is not held.
	QueueCall([contents = contents, system = &system] { contents->Draw(system); }, gpu::RenderingWorker());
}

void SimpleGraphicEngine::Draw(RenderSystem *system) { contents->Draw(system); }

void SimpleGraphicEngine::Contents::Draw(RenderSystem *system) {
	// Held for the whole draw, so a thread that records meanwhile waits until the batches are
	// drawn and cleared.
	Held held(lock);
	gpu::Renderer *renderer = system ? system->GetRenderer() : nullptr;
	if (renderer) {
		// The rendering worker may be a thread the context has not been bound to yet.
		renderer->BindContextHere();
		// The world matrix and the ambient colour are saved here and put back after the last
		// batch.
		const Matrix4 world = renderer->GetWorldMatrix();
		const Color ambient = system->GetAmbientColor();
		system->SetAmbientColor(Color(1, 1, 1, 1));
		for (Batch *batch : batches) {
			switch (batch->blend_mode) {
			case BlendAlpha:
				renderer->SetBlendFunc(gpu::Renderer::BlendSrcAlpha, gpu::Renderer::BlendOneMinusSrcAlpha);
				renderer->EnableBlending(true);
				break;
			case BlendAdditive:
				renderer->SetBlendFunc(gpu::Renderer::BlendSrcAlpha, gpu::Renderer::BlendOne);
				renderer->EnableBlending(true);
				break;
			default: renderer->EnableBlending(false); break;
			}
			renderer->EnableDepthTest((batch->depth_flags & DepthTest) != 0);
			renderer->EnableDepthWrite((batch->depth_flags & DepthWrite) != 0);
			// Recorded positions are used without a further transform; a geometry batch brings a
			// world matrix for each primitive. Setting it for every batch undoes what the one
			// before may have left.
			renderer->SetWorldMatrix(Matrix4::Identity);
			batch->Draw(*system, *renderer);
		}
		system->SetAmbientColor(ambient);
		renderer->SetWorldMatrix(world);
	} else if (!batches.empty()) {
		// Nothing can draw them; they are dropped as a draw would drop them.
		error("SimpleGraphicEngine: the render system has no renderer");
	}
	// current points to a batch that is about to be deleted or set aside, so it must go before
	// another shape can be recorded.
	kind = KindNone;
	current = nullptr;
	// Drawn quad batches wait, emptied, for the next frame's quads, as many as this frame drew.
	for (uint32_t i = 0; i < batches.size(); ++i)
		if (auto *quads = dynamic_cast<QuadBatch *>(batches[i]); quads && spare_quads.size() < kMaxSpareQuadBatches) {
			// Clearing the texture as well keeps a waiting batch from pointing to one that may be
			// gone by the next frame.
			quads->vertices.clear();
			quads->texture = nullptr;
			spare_quads.push_back(quads);
			// The spare list owns the batch now; an empty slot keeps the clear below from deleting
			// it.
			batches[i] = nullptr;
		}
	// Deletes the batches that were not set aside, including quad batches beyond the limit on
	// spares.
	batches.clear(true);
}

} // namespace vx::render
