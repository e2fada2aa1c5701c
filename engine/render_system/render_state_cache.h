#pragma once

#include "engine/math/matrix4.h"
#include "engine/render_system/render_pass.h"
#include "engine/renderer/buffer.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/shader.h"
#include "engine/renderer/vertex_layout.h"

#include <cstdint>

namespace vx::render {

class Material;
class RenderSystem;

// The GPU state last sent for 3D drawing and the changes not sent yet: each setter marks its
// value dirty only when it differs, and Commit sends the dirty ones. After Reset the cache
// describes an assumed state, not the renderer's; only the world matrix is sent again at the next
// commit.
class RenderStateCache {
public:
	enum Counter : uint32_t {
		CounterMatrix = 0,
		CounterSpare,
		CounterSkeleton,
		CounterShader,
		CounterMaterial,
		CounterIndexBuffer,
		CounterVertexBuffer,
		CounterVertexLayout,
		CounterDrawState,
		CounterPass,
		CounterLight,
		CounterCommit,
		CounterCount
	};

	enum Dirty : uint32_t {
		DirtyMatrix = 0x1,
		DirtyPickingId = 0x2,
		DirtySkin = 0x4,
		DirtyShader = 0x8,
		DirtyMaterial = 0x10,
		DirtyIndexBuffer = 0x20,
		DirtyVertexBuffer = 0x40,
		DirtyVertexLayout = 0x80,
		DirtyDrawState = 0x100,
		DirtyPass = 0x200,
		DirtyLight = 0x400,
		DirtyAll = 0x7FF
	};

	static constexpr uint32_t no_draw_state = 0xFFFFFFFFu;

	RenderStateCache();

	// Forgets the values sent (not the vertex layout); counters and dirty bits stay, and the world
	// (the identity) is marked to be sent.
	void Reset();
	void ResetCounters();

	void SetWorld(const Matrix4 &m);
	void SetPickingId(uint32_t id) { Change(picking_id, id, DirtyPickingId); }
	void SetSkin(const void *s) { Change(skin, s, DirtySkin); }
	void SetShader(gpu::Shader *s) { Change(shader, s, DirtyShader); }
	void SetDrawState(uint32_t s) { Change(draw_state, s, DirtyDrawState); }
	void SetMaterial(Material *m) { Change(material, m, DirtyMaterial); }
	void SetIndexBuffer(gpu::Buffer *b) { Change(index_buffer, b, DirtyIndexBuffer); }
	void SetVertexBuffer(gpu::Buffer *b) { Change(vertex_buffer, b, DirtyVertexBuffer); }
	void SetVertexLayout(const gpu::VertexLayout &layout);
	void SetPass(RenderPass::Pass p) { Change(pass, uint8_t(p), DirtyPass); }
	void SetLight(const LightSource *l) { Change(light, l, DirtyLight); }

	// Sends the dirty state through the system's renderer. False, sending nothing and keeping the
	// dirty bits, when the shader cannot be made current (null or not compiled): skip the draw.
	bool Commit(RenderSystem &system);

	uint32_t GetCounter(Counter c) const { return c < CounterCount ? counters[c] : 0; }
	uint32_t GetDirty() const { return dirty; }
	gpu::Shader *GetShader() const { return shader; }
	Material *GetMaterial() const { return material; }
	const LightSource *GetLight() const { return light; }

private:
	template <class T> void Change(T &cached, T value, uint32_t bit) {
		if (cached != value) {
			cached = value;
			dirty |= bit;
		}
	}

	Matrix4 world;
	uint32_t picking_id = 0;
	const void *skin = nullptr;
	gpu::Shader *shader = nullptr;
	uint32_t draw_state = no_draw_state;
	Material *material = nullptr;
	gpu::Buffer *index_buffer = nullptr;
	gpu::Buffer *vertex_buffer = nullptr;
	gpu::VertexLayout vertex_layout;
	uint8_t pass = RenderPass::PassCount;
	const LightSource *light = nullptr;
	uint32_t counters[CounterCount] = {};
	uint32_t dirty = 0;
};

// Blending, depth writes, alpha to coverage and culling for a surface's draw-state bits in a pass;
// lit is true in a light pass. The surface's depth-write and depth-test bits are not applied.
void ApplyDrawState(gpu::Renderer *renderer, uint32_t draw_state, RenderPass::Pass pass, bool lit);

// The light's values for the current program: colours, range and cone, shadow slices and maps.
void SetShaderLightValues(RenderSystem &system, const LightSource &light);

// The engine values of the current frame, view and world matrix for the current program.
void SetShaderEngineValues(RenderSystem &system);

} // namespace vx::render
