#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "engine/math/color.h"
#include "engine/math/matrix4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render_system/immediate_vertex.h"

#include <cstdint>

namespace vx::gpu {
class Renderer;
class Texture;
} // namespace vx::gpu

namespace vx::render {

class Geometry;
class RasterFont;
class RenderSystem;

enum BlendMode : int32_t { BlendOpaque = 0, BlendAlpha = 1, BlendAdditive = 2 };

// Lines, triangles, textured quads, raster-font text and render geometries that any thread appends and that one
// Flush has drawn later, in the order appended, on the renderer's worker. Consecutive primitives
// of one kind and one set of settings share a batch, drawn with one call.
//
// The engine holds no reference on the textures, fonts and geometries it is given: they stay alive until the
// draw queued by the next Flush has run. The engine itself may go before that draw runs.
class SimpleGraphicEngine {
public:
	// A run of primitives with the blend mode and depth flags they were appended with.
	class Batch {
	public:
		virtual ~Batch() = default;
		virtual void Draw(RenderSystem &system, gpu::Renderer &renderer) = 0;

		BlendMode blend_mode = BlendOpaque;
		uint8_t depth_flags = 0;
	};

	enum Kind : uint8_t { KindNone = 0, KindLine, KindTriangle, KindText, KindQuad, KindGeometry };
	// Bits of the depth flags.
	enum DepthFlag : uint8_t { DepthWrite = 1, DepthTest = 2 };
	// 16-bit quad indices address this many quads; a full batch is followed by a new one.
	static constexpr uint32_t kMaxQuadsPerBatch = 16384;
	// The most drawn quad batches kept for reuse.
	static constexpr uint32_t kMaxSpareQuadBatches = 64;

	class LineBatch : public Batch {
	public:
		LineBatch();
		void Draw(RenderSystem &system, gpu::Renderer &renderer) override;
		// Two of each per line.
		vector<Vector3> positions;
		vector<Color> colors;
	};

	class TriangleBatch : public Batch {
	public:
		TriangleBatch();
		void Draw(RenderSystem &system, gpu::Renderer &renderer) override;
		// Three of each per triangle.
		vector<Vector3> positions;
		vector<Color> colors;
	};

	class TextBatch : public Batch {
	public:
		struct Data {
			RasterFont *font = nullptr;
			Vector3 position;
			string text;
			Color color;
			float size = 1;
		};
		TextBatch();
		// Lays each entry out into the render system's raster-font batch, then draws that batch.
		// An entry without a font is passed over.
		void Draw(RenderSystem &system, gpu::Renderer &renderer) override;
		vector<Data> entries;
		bool snap = true;
	};

	class QuadBatch : public Batch {
	public:
		QuadBatch();
		void Draw(RenderSystem &system, gpu::Renderer &renderer) override;
		uint32_t GetQuadCount() const { return vertices.size() / 4; }
		gpu::Texture *texture = nullptr;
		// Four per quad, packed as the draw sends them: nothing is converted on the way.
		vector<ImmediateVertex> vertices;
	};

	class GeometryBatch : public Batch {
	public:
		// The geometry's display lists with a material that can draw, once per world matrix, drawn
		// as the opaque constant pass; then the render system's draw-state cache is reset.
		void Draw(RenderSystem &system, gpu::Renderer &renderer) override;
		Geometry *geometry = nullptr;
		// One per instance.
		vector<Matrix4> worlds;
	};

	SimpleGraphicEngine();
	// Deletes the batches; a draw already queued finds the engine empty.
	~SimpleGraphicEngine();
	SimpleGraphicEngine(const SimpleGraphicEngine &) = delete;
	SimpleGraphicEngine &operator=(const SimpleGraphicEngine &) = delete;

	// Settings for the primitives appended from now on.
	void SetBlendMode(BlendMode mode);
	BlendMode GetBlendMode() const;
	void SetDepthTest(bool on);
	bool GetDepthTest() const;
	void SetDepthWrite(bool on);
	bool GetDepthWrite() const;
	// Copied into text batches: glyph positions are rounded down to whole units.
	void SetTextSnapping(bool on);
	bool GetTextSnapping() const;

	void Line(float x1, float y1, float z1, float x2, float y2, float z2, const Color &color1, const Color &color2);
	void Triangle(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
	              const Color &color1, const Color &color2, const Color &color3);
	// Corners 1 to 4 take the texture coordinates (u0, v1), (u0, v0), (u1, v0), (u1, v1). A null
	// texture draws the quad untextured.
	void Quad(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3, float x4,
	          float y4, float z4, float u0, float v0, float u1, float v1, gpu::Texture *texture, const Color &color1,
	          const Color &color2, const Color &color3, const Color &color4);
	void Text(float x, float y, float z, const char *text, const Color &color, RasterFont *font, float size = 1);
	// An instance of the render geometry, scaled, turned by the Euler angles (order YXZ) and moved;
	// it stays alive until the draw of the next Flush has run. Nothing for a null geometry.
	void Geometry(float x, float y, float z, float rx, float ry, float rz, float sx, float sy, float sz,
	              render::Geometry *geometry);

	// Queues the drawing of everything appended so far on the renderer's worker; returns at once.
	// The render system outlives that draw.
	void Flush(RenderSystem &system);
	// Draws and discards every batch, on the renderer's worker, with the ambient colour opaque
	// white and the world matrix the identity for each batch; both are restored afterwards, while
	// blending and depth stay as the last batch set them.
	void Draw(RenderSystem *system);
	// Deletes every batch without drawing it, as when what the items point to is about to go. A draw
	// already queued finds the engine empty.
	void Discard();

	// What is waiting: the batches in order and their kinds.
	uint32_t GetBatchCount() const;
	Kind GetCurrentKind() const;
	// Runs f(batch) for each batch in order under the engine's lock.
	template <class F> void ForEachBatch(F f) const;

private:
	// Everything a queued draw needs, shared with that draw so that the engine may go first.
	struct Contents : shared_object {
		mutable critical_section lock;
		BlendMode blend_mode = BlendOpaque;
		uint8_t depth_flags = DepthWrite | DepthTest;
		Batch *current = nullptr;
		Kind kind = KindNone;
		auto_vector<Batch *> batches;
		// Quad batches drawn before, emptied, that new quads fill again.
		auto_vector<QuadBatch *> spare_quads;
		bool text_snapping = true;

		// The current batch when it takes primitives of that kind with the current settings.
		bool Continues(Kind k) const;
		template <class B> B *Start(Kind k);
		void Draw(RenderSystem *system);
	};

	// The batch of kind k that the next primitive goes to, a new one when the current one does
	// not continue.
	template <class B> B *BatchFor(Kind k);

	shared_ptr<Contents> contents;
};

template <class F> void SimpleGraphicEngine::ForEachBatch(F f) const {
	std::lock_guard<critical_section> held(contents->lock);
	for (const Batch *batch : contents->batches)
		f(*batch);
}

} // namespace vx::render
