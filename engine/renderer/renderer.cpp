/*
 * Keeps the process's one renderer in an atomic pointer and runs the part of its life that no back
 * end has to repeat: registration, opening, closing, retirement and queued deletion. Opening and
 * closing wrap the back end's virtual calls and look after two small buffers, through which Quad
 * uploads and draws. Creation and deletion are announced through separately installed process
 * signals, opening and closing through the renderer's own. Close has to run before the destructor,
 * which empties the caches but does not close the back end.
 */
#include "engine/renderer/renderer.h"

#include "engine/foundation/assert.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/reflection/type_registry.h"
#include "engine/renderer/vertex_layout.h"
#include "engine/task_system/call_task.h"

#include <atomic>
#include <mutex>

namespace vx {
namespace {
std::atomic<gpu::Renderer *> process_renderer{nullptr};
}

gpu::Renderer *GetRenderer() { return process_renderer.load(); }
} // namespace vx

namespace vx::gpu {
namespace {

std::atomic<RendererSignals *> process_signals{nullptr};

void CloseAndDeleteRenderer(Renderer *renderer) {
	// The rendering worker may be a new thread since the task workers were made again.
	renderer->BindContextHere();
	// Closing cannot be left to the base destructor: by then the derived part is gone and virtual
	// calls no longer reach the back end.
	renderer->Close();
	delete renderer;
}

// Purges, then releases every entry, under the cache's lock.
void EmptyCache(ResourceCache &cache) {
	std::lock_guard<critical_section> held(cache.GetLock());
	cache.Purge();
	cache.Clear();
}

// Corners 0 to 3 are a, b, c and d; the two triangles share the edge from a to c.
constexpr uint16_t quad_indices[6] = {0, 1, 2, 0, 2, 3};
// Four corners of five floats each, three for position and two for UV: 80 bytes.
constexpr size_t quad_vertex_bytes = 4 * 20;

} // namespace

Renderer::Renderer() {
	// A second renderer breaks the single-instance rule; it is reported and replaces the first.
	gpu::Renderer *previous = process_renderer.exchange(this);
	VX_ASSERT(previous == nullptr);
	// Handlers run inside the base constructor, so virtual calls they make on the renderer get the
	// base's inert answers.
	if (RendererSignals *signals = GetRendererSignals())
		signals->created_signal.Emit(*this);
}

Renderer::~Renderer() {
	debug("Deleting renderer");
	// A retired renderer let its hooks go when it left the process.
	RendererSignals *signals = retired ? nullptr : GetRendererSignals();
	if (signals)
		signals->deleted_signal.Emit(*this);
	// A second renderer that replaced this one stays the process's renderer.
	gpu::Renderer *self = this;
	process_renderer.compare_exchange_strong(self, nullptr);
	default_output_window = nullptr;
	current_output_window = nullptr;
	output_windows.clear(true);
	quad_vertex_buffer = nullptr;
	quad_index_buffer = nullptr;
	render_target = nullptr;
	EmptyCache(texture_cache);
	EmptyCache(shader_cache);
}

void Renderer::delete_shared() {
	// From now on the renderer is no longer the process's: nobody may reach it through
	// GetRenderer while its deletion waits on its worker (shut-down would close it again after).
	Renderer *self = this;
	process_renderer.compare_exchange_strong(self, nullptr);
	// The raw pointer: its count is spent.
	QueueCall([self = this] { CloseAndDeleteRenderer(self); }, GetWorkerAffinity());
}

bool Renderer::Retire() {
	Renderer *self = this;
	// The exchange succeeds only while this renderer is the registered one, so a second call, or a
	// call on a replaced renderer, changes nothing.
	if (open || !process_renderer.compare_exchange_strong(self, nullptr))
		return false;
	// Tells the destructor to skip the deleted signal, which is emitted here instead, so handlers
	// hear it once.
	retired = true;
	if (RendererSignals *signals = GetRendererSignals())
		signals->deleted_signal.Emit(*this);
	return true;
}

bool Renderer::Open(uint32_t width, uint32_t height, int8_t bits_per_pixel, vx::Window::Visibility visibility,
                    vx::Window::Handle handle, bool debug_output) {
	// An open renderer keeps its window: the new size and the other arguments are ignored.
	if (open)
		return true;
	if (retired) {
		error("Cannot open a renderer that was taken out of the process: make a new one");
		return false;
	}
	if (!OpenBackend(width, height, bits_per_pixel, visibility, handle, debug_output))
		return false;
	debug(format("GPU renderer %1 ready on %2 by %3")
	          .arg(GetName())
	          .arg(hardware_info.name)
	          .arg(hardware_info.vendor)
	          .c_str());
	SetViewport(fRect(0, 0, float(width), float(height)));
	ReadCapabilities();
	// Handlers run with the back end up and the capabilities read, but IsOpen is still false and
	// the quad buffers of this opening are not made yet.
	open_signal.Emit(*this);
	quad_index_buffer = NewBuffer(quad_indices, sizeof(quad_indices), Buffer::Index, Buffer::Static);
	quad_vertex_buffer = NewBuffer(nullptr, quad_vertex_bytes, Buffer::Vertex, Buffer::Dynamic);
	// Set last, so a thread that sees the renderer open also finds the quad buffers made.
	open = true;
	return true;
}

void Renderer::Close() {
	if (!open)
		return;
	// Emitted first, while the back end and the cached resources are still there for handlers to
	// use.
	close_signal.Emit(*this);
	if (quad_index_buffer)
		FreeBuffer(quad_index_buffer);
	if (quad_vertex_buffer)
		FreeBuffer(quad_vertex_buffer);
	EmptyCache(texture_cache);
	EmptyCache(shader_cache);
	CloseBackend();
	open = false;
}

void Renderer::ReadCapabilities() {
	TypeRegistry &types = GetTypeRegistry();
	const TypeValue blit = GetCapability(CapabilityBlitAndMultisample);
	// An answer of another type, such as the empty value for an unknown id, keeps the current bit.
	// Both bits start set: from 3, a false here gives 2, and a false for the next capability alone
	// gives 1.
	if (blit.GetType() == types.GetType("bool"))
		capability_flags = uint8_t((capability_flags & ~1u) | (*blit.Get<bool>() ? 1u : 0u));
	const TypeValue unsettled = GetCapability(CapabilityUnsettled);
	if (unsettled.GetType() == types.GetType("bool"))
		capability_flags = uint8_t((capability_flags & ~2u) | (*unsettled.Get<bool>() ? 2u : 0u));
	const TypeValue anisotropy = GetCapability(CapabilityMaxAnisotropy);
	if (anisotropy.GetType() == types.GetType("int")) {
		const int value = *anisotropy.Get<int>();
		// Clamped before narrowing: 300 becomes 255, where a bare cast would give 44.
		max_anisotropy = uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
	}
}

void Renderer::SetDefaultStates() {
	EnableDepthTest(true);
	SetDepthFunc(DepthLess);
	EnableCulling(true);
	SetCullFunc(CullFront);
	EnableBlending(false);
	// Has no effect while blending is off, but a later EnableBlending(true) then gives ordinary
	// alpha blending.
	SetBlendFunc(BlendSrcAlpha, BlendOneMinusSrcAlpha);
}

void Renderer::Quad(const Vector3 &a, const Vector3 &b, const Vector3 &c, const Vector3 &d, const Vector2 &uv_a,
                    const Vector2 &uv_b, const Vector2 &uv_c, const Vector2 &uv_d) {
	// Null until the first opening has made it, so a quad drawn earlier is dropped.
	if (!quad_vertex_buffer)
		return;
	const float vertices[4][5] = {{a.x, a.y, a.z, uv_a.x, uv_a.y},
	                              {b.x, b.y, b.z, uv_b.x, uv_b.y},
	                              {c.x, c.y, c.z, uv_c.x, uv_c.y},
	                              {d.x, d.y, d.z, uv_d.x, uv_d.y}};
	static_assert(sizeof(vertices) == quad_vertex_bytes);
	// Each quad overwrites the same buffer from its start, so the upload has to come right before
	// its draw.
	UpdateBuffer(quad_vertex_buffer, vertices, 0, sizeof(vertices));
	// The index type is left at its default, ValueUShort, which matches the 16-bit quad indices.
	DrawBuffers(*this, 6, quad_index_buffer, quad_vertex_buffer, VertexLayoutPositionUV0);
}

void DrawBuffers(Renderer &renderer, uint32_t index_count, Buffer *index_buffer, Buffer *vertex_buffer,
                 const VertexLayout &layout, ValueType index_type, PrimitiveType primitive) {
	renderer.SetIndexSource(index_buffer);
	renderer.SetVertexSource(vertex_buffer, layout);
	renderer.DrawIndexed(primitive, index_count, index_type, 0);
}

bool HoldsIndices(Renderer &renderer, uint32_t index_count, Buffer *index_buffer, ValueType index_type) {
	// Multiplied in 64 bits: 1,073,741,824 four-byte indices need 4,294,967,296 bytes, which would
	// wrap to 0 in 32 bits and pass the check.
	const uint64_t bytes = uint64_t(index_count) * GetValueTypeSize(index_type);
	if (index_count && (!index_buffer || bytes > renderer.GetBufferSize(index_buffer))) {
		error("DrawBuffers: the index buffer does not hold that many indices");
		return false;
	}
	return true;
}

Buffer *Renderer::NewBuffer(Buffer::Type type, Buffer::Usage usage) { return NewBuffer(nullptr, 0, type, usage); }

Buffer *Renderer::NewBuffer(const void *data, size_t size, Buffer::Type type, Buffer::Usage usage) {
	Buffer *buffer = NewBuffer();
	CreateBuffer(buffer, data, size, type, usage);
	return buffer;
}

Buffer *Renderer::NewBuffer(const BinaryBlob &blob, Buffer::Type type, Buffer::Usage usage) {
	return NewBuffer(blob.GetData(), size_t(blob.GetDataSize()), type, usage);
}

bool Renderer::CreateBuffer(Buffer *buffer, const BinaryBlob &blob, Buffer::Type type, Buffer::Usage usage) {
	return CreateBuffer(buffer, blob.GetData(), size_t(blob.GetDataSize()), type, usage);
}

// Only the pointer is stored, so the signals must outlive their use here; storing null turns the
// announcements off.
void SetRendererSignals(RendererSignals *signals) { process_signals.store(signals); }
RendererSignals *GetRendererSignals() { return process_signals.load(); }

} // namespace vx::gpu
