#pragma once

#include "engine/document/document_format.h"
#include "engine/foundation/array.h"
#include "engine/foundation/array_list.h"
#include "engine/foundation/future.h"
#include "engine/foundation/shared_object.h"
#include "engine/math/color.h"
#include "engine/math/matrix4.h"
#include "engine/math/matrix44.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/renderer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vx::render {

using IRenderableList = shared_array_list<IRenderable *>;

// The front through which any thread drives the render system: each operation that touches the
// graphics context or the frame is queued on the worker that owns its renderer's context, behind
// the calls of every other front of that renderer (so a render-system call and a renderer call
// keep the order they were made in), and answered by a future. Without task workers, or on that
// worker, a call runs before the method returns. Cache look-ups, loads (which start their own
// tasks) and SetAA run at once on the caller.
//
// Every queued call owns copies of what it reads and holds the render system, the renderer and
// the GPU objects it was given until it has run, so a caller may release the front, the render
// system or its arrays at once. A queued operation made while the render system has no renderer
// (before Initialize has run, after Free) logs an error and does nothing; its future is ready at
// once with the default value.
class RenderSystemAsync : public shared_object {
public:
	// Where the arrays of one draw lie in the data its queued call keeps: one block beside the call
	// (one allocation per draw however many arrays are given). An array not given, or empty, reads
	// as null.
	template <class Position> class tDrawArrayParm {
	public:
		uint32_t count = 0;

		tDrawArrayParm(uint32_t primitives, const array<Position> *positions, const array<Color> *colors,
		               const array<Vector2> *uvs, const array<float> *scales)
		    : count(primitives) {
			const size_t sizes[] = {Bytes(positions), Bytes(colors), Bytes(uvs), Bytes(scales)};
			size_t total = 0;
			for (int i = 0; i < 4; ++i)
				offsets[i] = total, total += sizes[i];
			offsets[4] = total;
		}
		// The bytes the copies take.
		size_t GetBytes() const { return offsets[4]; }
		// Copies the same arrays to the block.
		void Write(std::byte *block, const array<Position> *positions, const array<Color> *colors,
		           const array<Vector2> *uvs, const array<float> *scales) const {
			const void *from[] = {Data(positions), Data(colors), Data(uvs), Data(scales)};
			for (int i = 0; i < 4; ++i)
				if (offsets[i + 1] != offsets[i])
					std::memcpy(block + offsets[i], from[i], offsets[i + 1] - offsets[i]);
		}
		const Position *positions(const std::byte *block) const { return At<Position>(block, 0); }
		const Color *colors(const std::byte *block) const { return At<Color>(block, 1); }
		const Vector2 *uvs(const std::byte *block) const { return At<Vector2>(block, 2); }
		const float *scales(const std::byte *block) const { return At<float>(block, 3); }

	private:
		template <class T> static size_t Bytes(const array<T> *a) { return a ? size_t(a->size()) * sizeof(T) : 0; }
		template <class T> static const void *Data(const array<T> *a) { return a ? a->data() : nullptr; }
		template <class T> const T *At(const std::byte *block, int i) const {
			return offsets[i + 1] != offsets[i] ? reinterpret_cast<const T *>(block + offsets[i]) : nullptr;
		}

		size_t offsets[5] = {};
	};

	// Drives the render system (not null).
	explicit RenderSystemAsync(RenderSystem *render_system);
	~RenderSystemAsync() override;

	RenderSystem *GetRenderSystem() const { return render_system.get(); }

	// Settings and view.
	future<RenderSystem::RenderTechnique> GetRenderTechnique();
	void SetRenderTechnique(RenderSystem::RenderTechnique technique);
	future<iVector2> GetInternalResolution() const;
	void SetInternalResolution(const iVector2 &resolution);
	future<Vector2> GetViewportToInternalResolutionRatio() const;
	// On the caller: a frame already queued may see the new count.
	void SetAA(uint32_t samples) { render_system->SetAA(samples); }
	void SetView(const Matrix4 &view, const Matrix44 &projection, Eye eye = EyeMono);

	// Caches: the purge and the refresh are queued, the rest runs on the caller.
	future<uint32_t> PurgeCache();
	void RefreshCacheEntry(const char *name);
	Material *HasMaterial(const char *name) { return render_system->HasMaterial(name); }
	shared_ptr<Material> LoadMaterial(const char *path, bool use_cache = true) {
		return render_system->LoadMaterial(path, use_cache);
	}
	shared_ptr<Material> LoadMaterial(const char *name, const char *source,
	                                  DocumentFormat format = DocumentFormatUnknown, bool use_cache = true) {
		return render_system->LoadMaterial(name, source, format, use_cache);
	}
	shared_ptr<Material> CreateMaterial(core::Material *material, bool use_cache = true) {
		return render_system->CreateMaterial(material, use_cache);
	}
	Geometry *HasGeometry(const char *name) { return render_system->HasGeometry(name); }
	sGeometry LoadGeometry(const char *path, bool use_cache = true) {
		return render_system->LoadGeometry(path, use_cache);
	}
	sGeometry LoadGeometry(const char *name, const char *source, DocumentFormat format = DocumentFormatUnknown,
	                       bool use_cache = true) {
		return render_system->LoadGeometry(name, source, format, use_cache);
	}
	sGeometry CreateGeometry(core::Geometry *geometry, bool use_cache = true) {
		return render_system->CreateGeometry(geometry, use_cache);
	}
	SurfaceShader *HasSurfaceShader(const char *name) { return render_system->HasSurfaceShader(name); }
	shared_ptr<SurfaceShader> LoadSurfaceShader(const char *path, bool use_cache = true) {
		return render_system->LoadSurfaceShader(path, use_cache);
	}

	// Frames. The renderables gain a reference each until the call has run; the light system
	// (not counted) must outlive the queued call.
	void BeginDrawFrame();
	void DrawRenderables(const IRenderableList &renderables, LightSystem *lights);
	void EndDrawFrame();
	future<bool> DrawRenderablesPicking(const IRenderableList &renderables, gpu::RenderTarget *target);
	future<void> GrabDisplay(gpu::Texture *texture);
	void DrawRasterFontBatch();
	void SetShaderEngineValues();

	// Life. Initialize runs on the worker of the renderer given; false at once, with an error
	// line, for a null renderer.
	future<bool> Initialize(gpu::Renderer *renderer, bool full = true);
	future<void> Free();

	// Immediate drawing. The arrays are copied before the method returns; a null or empty array is
	// an input not given. A draw whose arrays hold fewer elements than the count needs (2 per
	// line, 3 per triangle, 1 per sprite) is refused with an error line. The Auto forms without
	// UVs draw without a texture.
	void DrawLine(uint32_t count, const array<Vector3> *positions, const array<Color> *colors = nullptr,
	              const array<Vector2> *uvs = nullptr);
	void DrawLineRGB(uint32_t count, const array<Vector3> *positions, const array<Color> *colors);
	void DrawLineUV(uint32_t count, const array<Vector3> *positions, const array<Vector2> *uvs);
	void DrawLineRGBUV(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
	                   const array<Vector2> *uvs);
	void DrawTriangle(uint32_t count, const array<Vector3> *positions, const array<Color> *colors = nullptr,
	                  const array<Vector2> *uvs = nullptr);
	void DrawTriangleRGB(uint32_t count, const array<Vector3> *positions, const array<Color> *colors);
	void DrawTriangleUV(uint32_t count, const array<Vector3> *positions, const array<Vector2> *uvs);
	void DrawTriangleRGBUV(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
	                       const array<Vector2> *uvs);
	void DrawSprite(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
	                const array<float> *scales, float size);
	void DrawSprite(uint32_t count, const array<Vector3> *positions, float size);
	void DrawSpriteRGB(uint32_t count, const array<Vector3> *positions, const array<Color> *colors, float size);
	void DrawSpriteScaled(uint32_t count, const array<Vector3> *positions, const array<float> *scales, float size);
	void DrawSpriteRGBScaled(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
	                         const array<float> *scales, float size);
	void DrawLineAuto(uint32_t count, const array<Vector3> *positions, const array<Color> *colors = nullptr,
	                  const array<Vector2> *uvs = nullptr, gpu::Texture *texture = nullptr);
	void DrawLineAutoRGB(uint32_t count, const array<Vector3> *positions, const array<Color> *colors);
	void DrawLineAutoUV(uint32_t count, const array<Vector3> *positions, const array<Vector2> *uvs,
	                    gpu::Texture *texture);
	void DrawLineAutoRGBUV(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
	                       const array<Vector2> *uvs, gpu::Texture *texture);
	void DrawTriangleAuto(uint32_t count, const array<Vector3> *positions, const array<Color> *colors = nullptr,
	                      const array<Vector2> *uvs = nullptr, gpu::Texture *texture = nullptr);
	void DrawTriangleAutoRGB(uint32_t count, const array<Vector3> *positions, const array<Color> *colors);
	void DrawTriangleAutoUV(uint32_t count, const array<Vector3> *positions, const array<Vector2> *uvs,
	                        gpu::Texture *texture);
	void DrawTriangleAutoRGBUV(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
	                           const array<Vector2> *uvs, gpu::Texture *texture);
	void DrawSpriteAuto(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
	                    const array<float> *scales, gpu::Texture *texture, float size);
	void DrawSpriteAuto(uint32_t count, const array<Vector3> *positions, gpu::Texture *texture, float size);
	void DrawSpriteAutoRGB(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
	                       gpu::Texture *texture, float size);
	void DrawSpriteAutoScaled(uint32_t count, const array<Vector3> *positions, const array<float> *scales,
	                          gpu::Texture *texture, float size);
	void DrawSpriteAutoRGBScaled(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
	                             const array<float> *scales, gpu::Texture *texture, float size);

	// The family's general forms, logged under the operation named: DrawLine (2 vertices per
	// primitive) and DrawTriangle (3), with or without Auto, and the sprites.
	void DrawImmediate(const char *operation, uint32_t per_primitive, bool automatic, uint32_t count,
	                   const array<Vector3> *positions, const array<Color> *colors, const array<Vector2> *uvs,
	                   gpu::Texture *texture);
	void DrawSprites(const char *operation, bool automatic, uint32_t count, const array<Vector3> *positions,
	                 const array<Color> *colors, const array<float> *scales, gpu::Texture *texture, float size);

private:
	using DrawArrays = tDrawArrayParm<Vector3>;

	// Runs f(render system) on the renderer's worker after the calls queued before; its result is
	// the future's. Without a renderer, logs that the operation needs one and answers R().
	template <class R, class F> future<R> Queue(const char *operation, F f) const;
	// The form without a result, which keeps no future.
	template <class F> void Post(const char *operation, F f) const;
	// Queues f(render system, arrays, block) with copies of the draw's arrays in the block; logs
	// why and does nothing when one given is shorter than needed (per primitive: scales one per
	// primitive), there is no renderer, or the copies cannot be allocated.
	template <class F>
	void PostDraw(const char *operation, uint32_t per_primitive, uint32_t count, const array<Vector3> *positions,
	              const array<Color> *colors, const array<Vector2> *uvs, const array<float> *scales, F f) const;

	shared_ptr<RenderSystem> render_system;
};

using sRenderSystemAsync = shared_ptr<RenderSystemAsync>;

} // namespace vx::render
