/*
 * Draws lines, triangles, sprites and quads from caller arrays by copying them into dynamic GPU
 * buffers that grow on demand and are reused from call to call. A call reserves space, maps and
 * fills it, binds the index and vertex sources and issues indexed draws, several of them when the
 * vertices outrun 16-bit indices. The Auto variants bind a core shader first; the plain ones use
 * the shader the caller has set. Line and triangle counts are added after the last draw, so a call
 * that stops on a failure adds nothing.
 */
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/render_system/immediate_vertex.h"
#include "engine/render_system/render_system.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vx::render {
namespace {

// 16-bit generated indices address this many vertices in one draw.
constexpr uint32_t kMaxGeneratedVertices = 65536;
// Four vertices a sprite: 65536 / 4 = 16384 sprites, whose last index is 65535, the largest a
// uint16_t holds.
constexpr uint32_t kMaxSpritesPerDraw = kMaxGeneratedVertices / 4;

constexpr Color kWhite{1, 1, 1, 1};

// A screen-quad vertex of the renderer's float position and float UV0 layout.
struct ScreenVertex {
	float x, y, z, u, v;
};
// DrawScreenQuad uploads these structs as raw bytes, so padding or a new member would break the
// layout it binds.
static_assert(sizeof(ScreenVertex) == 20);

} // namespace

// Makes the buffer hold at least the given bytes. It never shrinks one, and growing creates the
// storage without initial data, so callers reserve first and write the content afterwards. The
// buffer object stays the same, which keeps raw pointers to it usable.
bool RenderSystem::ReserveImmediateBuffer(gpu::Buffer *buffer, gpu::Buffer::Type type, uint64_t bytes) {
	if (!buffer)
		return false;
	if (renderer->GetBufferSize(buffer) >= bytes)
		return true;
	// Where size_t has 32 bits, the cast below would cut a larger request down to a small buffer,
	// so it is refused first.
	if (bytes > uint64_t(SIZE_MAX) ||
	    !renderer->CreateBuffer(buffer, nullptr, size_t(bytes), type, gpu::Buffer::Dynamic)) {
		error(format("Cannot grow an immediate buffer to %1 bytes").arg(bytes).c_str());
		return false;
	}
	return true;
}

// Writes from the start of the shared vertex buffer, so each upload has to be drawn before the
// next one replaces it. The vertex source changes only on success; a count of 0 binds the buffer
// without mapping it.
bool RenderSystem::UploadImmediateVertices(uint32_t count, const Vector3 *positions, const Color *colors,
                                           const Vector2 *uvs) {
	gpu::Buffer *buffer = immediate_vertex_buffer.get();
	if (!ReserveImmediateBuffer(buffer, gpu::Buffer::Vertex, uint64_t(count) * sizeof(ImmediateVertex)))
		return false;
	if (count) {
		auto *out = static_cast<ImmediateVertex *>(renderer->MapBuffer(buffer));
		if (!out)
			return false;
		PackImmediateVertices(out, count, positions, colors, uvs);
		renderer->UnmapBuffer(buffer);
	}
	renderer->SetVertexSource(buffer, immediate_vertex_layout);
	return true;
}

// Common path of DrawLine and DrawTriangle: k is the vertices per primitive and count the number
// of primitives. With caller indices, vertex_count says how many vertices to upload; without them
// it is ignored and the arrays are read as k * count consecutive vertices.
void RenderSystem::DrawImmediate(gpu::PrimitiveType primitive, uint32_t k, uint32_t count, const Vector3 *positions,
                                 const Color *colors, const Vector2 *uvs, const uint16_t *indices,
                                 uint32_t vertex_count) {
	if (count == 0 || !HasRenderer(primitive == gpu::PrimitiveLine ? "DrawLine" : "DrawTriangle"))
		return;
	gpu::Buffer *index_buffer = immediate_index_buffer.get();
	// Widened before multiplying: 1431655766 triangles need 4294967298 indices, which in 32 bits
	// would wrap to 2 and slip past the limit below.
	const uint64_t index_count = uint64_t(k) * count;

	if (indices) {
		// The caller's indices may address any of its vertices: one draw.
		if (index_count > UINT32_MAX) {
			error(format("Cannot draw %1 indices in one draw").arg(index_count).c_str());
			return;
		}
		if (!ReserveImmediateBuffer(index_buffer, gpu::Buffer::Index, index_count * sizeof(uint16_t)))
			return;
		void *out = renderer->MapBuffer(index_buffer);
		if (!out)
			return;
		std::memcpy(out, indices, size_t(index_count) * sizeof(uint16_t));
		renderer->UnmapBuffer(index_buffer);
		renderer->SetIndexSource(index_buffer);
		if (!UploadImmediateVertices(vertex_count, positions, colors, uvs))
			return;
		renderer->DrawIndexed(primitive, uint32_t(index_count), gpu::ValueUShort, 0);
	} else {
		// Generated indices restart at 0 in every draw, over the next vertices.
		const uint32_t per_draw = kMaxGeneratedVertices / k;
		// A draw holds whole primitives: 65536 / 2 = 32768 lines, or 65536 / 3 = 21845 triangles
		// with 65535 vertices. The first draw is the largest, so its indices also serve the later
		// ones.
		const uint32_t first_indices = std::min(count, per_draw) * k;
		if (!ReserveImmediateBuffer(index_buffer, gpu::Buffer::Index, uint64_t(first_indices) * sizeof(uint16_t)))
			return;
		auto *out = static_cast<uint16_t *>(renderer->MapBuffer(index_buffer));
		if (!out)
			return;
		for (uint32_t i = 0; i < first_indices; ++i)
			out[i] = uint16_t(i);
		renderer->UnmapBuffer(index_buffer);
		renderer->SetIndexSource(index_buffer);
		for (uint32_t first = 0; first < count; first += per_draw) {
			const uint32_t n = std::min(count - first, per_draw);
			const size_t v = size_t(first) * k;
			if (!UploadImmediateVertices(n * k, positions ? positions + v : nullptr, colors ? colors + v : nullptr,
			                             uvs ? uvs + v : nullptr))
				return;
			renderer->DrawIndexed(primitive, n * k, gpu::ValueUShort, 0);
		}
	}
	if (primitive == gpu::PrimitiveLine)
		frame_statistics.lines += count;
	else
		frame_statistics.triangles += count;
}

void RenderSystem::DrawLine(uint32_t count, const Vector3 *positions, const Color *colors, const Vector2 *uvs,
                            const uint16_t *indices, uint32_t vertex_count) {
	DrawImmediate(gpu::PrimitiveLine, 2, count, positions, colors, uvs, indices, vertex_count);
}

void RenderSystem::DrawTriangle(uint32_t count, const Vector3 *positions, const Color *colors, const Vector2 *uvs,
                                const uint16_t *indices, uint32_t vertex_count) {
	DrawImmediate(gpu::PrimitiveTriangle, 3, count, positions, colors, uvs, indices, vertex_count);
}

void RenderSystem::DrawSprite(uint32_t count, const Vector3 *positions, const Color *colors, const float *scales,
                              float size) {
	if (count == 0 || !positions || !HasRenderer("DrawSprite"))
		return;
	gpu::Buffer *vertex_buffer = immediate_vertex_buffer.get();
	if (!SetQuadListIndices())
		return;

	const Matrix4 &view = renderer->GetViewMatrix();
	const Vector3 right = view.GetRow(0), up = view.GetRow(1);
	// Scaled by h, each sum reaches one corner and its negative the opposite one, so two vectors
	// give all four corners.
	const Vector3 up_plus_right = up + right, up_minus_right = up - right;
	for (uint32_t first = 0; first < count; first += kMaxSpritesPerDraw) {
		const uint32_t n = std::min(count - first, kMaxSpritesPerDraw);
		if (!ReserveImmediateBuffer(vertex_buffer, gpu::Buffer::Vertex, uint64_t(n) * 4 * sizeof(ImmediateVertex)))
			return;
		auto *out = static_cast<ImmediateVertex *>(renderer->MapBuffer(vertex_buffer));
		if (!out)
			return;
		for (uint32_t s = 0; s < n; ++s) {
			const uint32_t i = first + s;
			const Vector3 &p = positions[i];
			const float h = scales ? size * scales[i] : size;
			const Color &c = colors ? colors[i] : kWhite;
			const Vector3 a = up_minus_right * h, b = up_plus_right * h;
			// Corners run top left, top right, bottom right, bottom left, the cycle the quad list
			// indices expect; another order would make the two triangles overlap.
			const ImmediateVertex quad[4] = {
			    PackImmediateVertex(p + a, c, {0, 0}), PackImmediateVertex(p + b, c, {1, 0}),
			    PackImmediateVertex(p - a, c, {1, 1}), PackImmediateVertex(p - b, c, {0, 1})};
			std::memcpy(out + 4 * s, quad, sizeof quad);
		}
		renderer->UnmapBuffer(vertex_buffer);
		renderer->SetVertexSource(vertex_buffer, immediate_vertex_layout);
		renderer->DrawIndexed(gpu::PrimitiveTriangle, 6 * n, gpu::ValueUShort, 0);
	}
	frame_statistics.triangles += 2 * count;
}

// Binds the shared quad indices, building them on first use. Quad i takes vertices 4i to 4i + 3 as
// two triangles, so quad 1 gives 4, 5, 6 and 4, 6, 7. The buffer is sized for a full batch, and
// smaller ones use its first 6 * n indices.
bool RenderSystem::SetQuadListIndices() {
	if (!quad_list_index_buffer) {
		std::vector<uint16_t> indices(kMaxSpritesPerDraw * 6);
		for (uint32_t i = 0; i < kMaxSpritesPerDraw; ++i) {
			const uint16_t b = uint16_t(4 * i);
			const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
			std::memcpy(&indices[6 * i], quad, sizeof quad);
		}
		shared_ptr<gpu::Buffer> buffer(renderer->NewBuffer());
		if (!buffer || !renderer->CreateBuffer(buffer.get(), indices.data(), indices.size() * sizeof(uint16_t),
		                                       gpu::Buffer::Index, gpu::Buffer::Static)) {
			error("Cannot create the quad index buffer");
			return false;
		}
		// Kept only once creation has succeeded, so after a failure the next call tries again.
		quad_list_index_buffer = buffer;
	}
	renderer->SetIndexSource(quad_list_index_buffer.get());
	return true;
}

// Expects four packed vertices a quad, in the corner order DrawSprite uses. The coloured shader is
// asked for because ImmediateVertex carries a colour.
void RenderSystem::DrawQuadsAuto(uint32_t count, const ImmediateVertex *vertices, gpu::Texture *texture) {
	if (count == 0 || !vertices || !HasRenderer("DrawTriangle") || !SelectAutoShader(texture, true) ||
	    !SetQuadListIndices())
		return;
	gpu::Buffer *vertex_buffer = immediate_vertex_buffer.get();
	for (uint32_t first = 0; first < count; first += kMaxSpritesPerDraw) {
		const uint32_t n = std::min(count - first, kMaxSpritesPerDraw);
		const size_t bytes = size_t(n) * 4 * sizeof(ImmediateVertex);
		if (!ReserveImmediateBuffer(vertex_buffer, gpu::Buffer::Vertex, bytes))
			return;
		void *out = renderer->MapBuffer(vertex_buffer);
		if (!out)
			return;
		std::memcpy(out, vertices + size_t(first) * 4, bytes);
		renderer->UnmapBuffer(vertex_buffer);
		renderer->SetVertexSource(vertex_buffer, immediate_vertex_layout);
		renderer->DrawIndexed(gpu::PrimitiveTriangle, 6 * n, gpu::ValueUShort, 0);
	}
	frame_statistics.triangles += 2 * count;
}

// Picks one of four core shaders by the presence of a texture and of vertex colours; a texture
// without colours takes ShaderSingleTexture. The shader is set first because the variable lookup
// and engine values that follow apply to the one in use.
bool RenderSystem::SelectAutoShader(gpu::Texture *texture, bool colored) {
	if (!renderer)
		return false;
	const CoreShader core = texture ? (colored ? ShaderSingleTextureColor : ShaderSingleTexture)
	                                : (colored ? ShaderSingleColor : ShaderSimple);
	if (!renderer->SetShader(core_shaders[core].get()))
		return false;
	if (texture)
		renderer->SetShaderTexture(renderer->GetShaderVariable("u_tex"), texture);
	SetShaderEngineValues(*this);
	return true;
}

void RenderSystem::DrawLineAuto(uint32_t count, const Vector3 *positions, const Color *colors, const Vector2 *uvs,
                                gpu::Texture *texture, const uint16_t *indices, uint32_t vertex_count) {
	if (SelectAutoShader(texture, colors != nullptr))
		DrawLine(count, positions, colors, uvs, indices, vertex_count);
}

void RenderSystem::DrawTriangleAuto(uint32_t count, const Vector3 *positions, const Color *colors, const Vector2 *uvs,
                                    gpu::Texture *texture, const uint16_t *indices, uint32_t vertex_count) {
	if (SelectAutoShader(texture, colors != nullptr))
		DrawTriangle(count, positions, colors, uvs, indices, vertex_count);
}

void RenderSystem::DrawSpriteAuto(uint32_t count, const Vector3 *positions, const Color *colors, const float *scales,
                                  gpu::Texture *texture, float size) {
	if (SelectAutoShader(texture, colors != nullptr))
		DrawSprite(count, positions, colors, scales, size);
}

// Draws with the shader already set. Positions run from 0 to 1 across the target and clip maps
// them to -1 to 1, so 0.25 becomes -0.5.
void RenderSystem::DrawScreenQuad(const fRect &uv, const fRect &position) {
	if (!HasRenderer("DrawScreenQuad"))
		return;
	auto clip = [](float c) { return 2 * c - 1; };
	const ScreenVertex quad[4] = {{clip(position.sx), clip(position.sy), 1, uv.sx, uv.sy},
	                              {clip(position.ex), clip(position.sy), 1, uv.ex, uv.sy},
	                              {clip(position.ex), clip(position.ey), 1, uv.ex, uv.ey},
	                              {clip(position.sx), clip(position.ey), 1, uv.sx, uv.ey}};
	if (!renderer->UpdateBuffer(quad_vertex_buffer.get(), quad, 0, sizeof quad))
		return;
	renderer->SetIndexSource(quad_index_buffer.get());
	renderer->SetVertexSource(quad_vertex_buffer.get(), gpu::VertexLayoutPositionUV0);
	SetShaderEngineValues(*this);
	renderer->DrawIndexed(gpu::PrimitiveTriangle, 6, gpu::ValueUShort, 0);
}

void RenderSystem::DrawFullscreenQuad(const Vector2 &uv) { DrawScreenQuad(fRect(0, 0, uv.x, uv.y), fRect(0, 0, 1, 1)); }

// The qualifier is required: the unqualified name would find this member, which takes no
// arguments.
void RenderSystem::DrawRasterFontBatch() { render::DrawRasterFontBatch(*this); }

} // namespace vx::render
