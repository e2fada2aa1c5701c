#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/binary_blob.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/signal.h"
#include "engine/foundation/string.h"
#include "engine/math/matrix3.h"
#include "engine/math/matrix4.h"
#include "engine/math/matrix44.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflection/type_value.h"
#include "engine/renderer/buffer.h"
#include "engine/renderer/hardware_info.h"
#include "engine/renderer/output_window.h"
#include "engine/renderer/render_target.h"
#include "engine/renderer/resource_cache.h"
#include "engine/renderer/shader.h"
#include "engine/task_system/bound_calls.h"
#include "engine/task_system/task.h"
#include "engine/renderer/shader_compiler.h"
#include "engine/renderer/texture.h"
#include "engine/renderer/value_type.h"
#include "engine/renderer/vertex_layout.h"
#include "engine/window/window.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vx {
class Picture;
}

namespace vx::gpu {

// The GPU renderer. Only one exists at a time: it is GetRenderer() from its construction to its
// destruction, which emit the process's created and deleted signals. Everything that touches the
// graphics API runs on the task worker recorded in GetWorkerAffinity. The base answers every
// back-end operation inertly (nothing made, false, null); a back end overrides them all.
class Renderer : public shared_object {
public:
	enum FillMode : uint8_t { FillSolid = 0, FillWireframe = 1, FillLast = 2 };
	enum CullFunc : uint8_t { CullFront = 0, CullBack = 1, CullLast = 2 };
	enum DepthFunc : uint8_t {
		DepthNever = 0,
		DepthLess = 1,
		DepthEqual = 2,
		DepthLessEqual = 3,
		DepthGreater = 4,
		DepthNotEqual = 5,
		DepthGreaterEqual = 6,
		DepthAlways = 7,
		DepthFuncLast = 8
	};
	enum BlendFunc : uint8_t {
		BlendZero = 0,
		BlendOne = 1,
		BlendSrcAlpha = 2,
		BlendOneMinusSrcAlpha = 3,
		BlendDstAlpha = 4,
		BlendOneMinusDstAlpha = 5,
		BlendLast = 6
	};
	enum ClearFunction : uint16_t { ClearColor = 1, ClearDepth = 2, ClearAll = 65535 };
	enum BlitTextureBackgroundFlags : uint8_t { BlitTextureBackgroundDefault = 0, BlitTextureBackgroundNoDataCopy = 1 };
	// Ids answered by GetCapability.
	enum Capability : uint32_t {
		CapabilityBlitAndMultisample = 2,
		CapabilityUnsettled = 3,
		CapabilityMaxAnisotropy = 4
	};

	Renderer();
	~Renderer() override;

	// The last release closes and deletes the renderer on its worker.
	void delete_shared() override;

	// Opens the back end on a new default output window; true at once when already open.
	bool Open(uint32_t width, uint32_t height, int8_t bits_per_pixel = 32,
	          vx::Window::Visibility visibility = vx::Window::Windowed, vx::Window::Handle handle = nullptr,
	          bool debug = false);
	// Releases the caches and the quad buffers and closes the back end; nothing when closed.
	virtual void Close();
	bool IsOpen() const { return open; }
	// Takes a closed renderer out of the process, on its worker: it is no longer the process's
	// renderer, and the hooks made for it at its creation are let go now instead of at its deletion,
	// so that a new renderer may be made while someone still holds this one. Its calls then answer
	// as on any closed renderer, and it cannot be opened again. False, changing nothing, for an open
	// renderer or one that is not the process's.
	bool Retire();
	bool IsRetired() const { return retired; }
	// Whether the worker that owns the graphics context is settled: the renderer is open, or a
	// front has queued its opening there.
	bool IsWorkerSettled() const { return open || opens_queued.load() != 0; }
	// A front queued an opening (+1), or that opening has run (-1).
	void CountQueuedOpen(int32_t change) { opens_queued.fetch_add(change); }

	// Buffers.
	virtual Buffer *NewBuffer() { return new Buffer; }
	virtual uint64_t GetBufferSize(Buffer *) { return 0; }
	// A write-only view of freshly specified storage of the buffer's size; null when refused.
	virtual void *MapBuffer(Buffer *) { return nullptr; }
	virtual void UnmapBuffer(Buffer *) {}
	virtual bool UpdateBuffer(Buffer *, const void *, size_t, size_t) { return false; }
	virtual bool CreateBuffer(Buffer *, const void *, size_t, Buffer::Type, Buffer::Usage) { return false; }
	virtual void FreeBuffer(Buffer *) {}
	// The buffer whatever CreateBuffer answered; its size tells whether storage was made.
	Buffer *NewBuffer(Buffer::Type type, Buffer::Usage usage = Buffer::Static);
	Buffer *NewBuffer(const void *data, size_t size, Buffer::Type type, Buffer::Usage usage = Buffer::Static);
	Buffer *NewBuffer(const BinaryBlob &blob, Buffer::Type type, Buffer::Usage usage = Buffer::Static);
	bool CreateBuffer(Buffer *buffer, const BinaryBlob &blob, Buffer::Type type, Buffer::Usage usage = Buffer::Static);

	// Release of the other GPU objects; their creation belongs to the texture, shader and render
	// target operations of the back end.
	virtual void FreeTexture(Texture *) {}
	virtual void FreeShader(Shader *) {}
	virtual void FreeRenderTarget(RenderTarget *) {}

	// Render targets. The texture operations only change the record: GL sees them at the next
	// SetRenderTarget of the target. Null targets are ignored.
	virtual RenderTarget *NewRenderTarget() { return new RenderTarget; }
	// Colour slots 0 to count - 1 take the textures (nulls allowed); at most the eight slots, and
	// nothing from a null array.
	virtual void SetRenderTargetColorTexture(RenderTarget *target, Texture *const *textures, uint32_t count);
	// Slot 0 takes the texture and the count becomes 1; the other slots keep theirs.
	virtual void SetRenderTargetColorTexture(RenderTarget *target, Texture *texture);
	virtual void SetRenderTargetDepthTexture(RenderTarget *target, Texture *texture);
	// Copies between the frame buffers of two targets, rectangles in GL window coordinates (y up).
	virtual void BlitRenderTarget(RenderTarget *, RenderTarget *, const iRect &, const iRect &, bool = true,
	                              bool = true) {}
	// The rectangle of colour attachment 0 as blue, green, red, alpha bytes, the bottom row first;
	// pixels must hold width x height x 4 bytes.
	virtual void ReadRenderTargetColorPixels(RenderTarget *, void *, const iRect &) {}
	// Null draws into the window again. The renderer holds the current target.
	virtual void SetRenderTarget(RenderTarget *target = nullptr) { render_target = target; }
	// True when the frame buffer bound now is complete; logs why when it is not.
	virtual bool CheckRenderTarget() { return false; }
	virtual bool CreateRenderTarget(RenderTarget *) { return false; }

	// Textures. A texture that GL refuses reports false and stays not ready.
	virtual Texture *NewTexture(const char *name) { return new Texture(string(text_or_empty(name))); }
	virtual void ConfigureTextureAsShadowMap(Texture *) {}
	virtual bool CreateTexture(Texture *, const void *, uint64_t, int32_t, int32_t, Texture::Format, Texture::AA,
	                           Texture::Usage, bool) {
		return false;
	}
	// Reads DDS or PVR files; the caller sets the texture ready on success.
	virtual bool LoadNativeTexture(Texture *, const char *) { return false; }
	virtual const char *GetNativeTextureExt() const { return ""; }
	virtual void BlitTexture(Texture *, const void *, uint64_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
	virtual void ResizeTexture(Texture *, uint32_t, uint32_t) {}
	// Uploads on the back end's own thread; the texture reads not ready until the pixels are in.
	virtual void BlitTextureBackground(Texture *, const void *, uint64_t, uint32_t, uint32_t, uint32_t, uint32_t, int) {
	}
	virtual bool CaptureTexture(const Texture *, Picture &) { return false; }
	virtual void GenerateTextureMipmap(Texture *) {}

	bool CreateTexture(Texture *texture, uint32_t width, uint32_t height, Texture::Format format = Texture::RGBA8,
	                   Texture::AA aa = Texture::NoAA, Texture::Usage usage = Texture::UsageDefault,
	                   bool mipmaps = true);
	// Failed, false, for a picture format no texture format matches.
	bool CreateTexture(Texture *texture, const Picture &picture, Texture::Usage usage = Texture::UsageDefault,
	                   bool mipmaps = true);
	// The texture whatever the creation answered; its state tells.
	Texture *NewTexture(const char *name, uint32_t width, uint32_t height, Texture::Format format,
	                    Texture::AA aa = Texture::NoAA, Texture::Usage usage = Texture::UsageDefault,
	                    bool mipmaps = true);
	Texture *NewTexture(const char *name, const Picture &picture, Texture::Usage usage = Texture::UsageDefault,
	                    bool mipmaps = true);
	void BlitTexture(Texture *texture, const Picture &picture, uint32_t x = 0, uint32_t y = 0);
	void BlitTextureBackground(Texture *texture, const Picture &picture, uint32_t x = 0, uint32_t y = 0,
	                           int flags = BlitTextureBackgroundDefault);
	void BlitTexture(Texture *texture, const BinaryBlob &blob, uint32_t width, uint32_t height, uint32_t x = 0,
	                 uint32_t y = 0);
	void BlitTextureBackground(Texture *texture, const BinaryBlob &blob, uint32_t width, uint32_t height,
	                           uint32_t x = 0, uint32_t y = 0, int flags = BlitTextureBackgroundDefault);
	// True for a path whose extension is "dds" or "pvr", in any case.
	virtual bool IsNativeTextureFile(const char *path) const;

	// Loading, from any thread. A missing file gives null; otherwise the texture or shader comes
	// back not ready and ends Ready or Failed when its chain of tasks has run. The cache makes one
	// object per path.
	shared_ptr<Texture> LoadTexture(const char *path, bool cache = true);
	virtual shared_ptr<Shader> LoadShader(const char *path, bool cache = true);
	// The shader of that name from the source text: parsed on any worker, then converted and
	// compiled by the back end. Null when either text is null.
	virtual shared_ptr<Shader> LoadShader(const char *name, const char *source, bool cache);
	// Converts a parsed program and compiles it into the shader on the rendering worker, which
	// first frees the shader's previous program; without a compiler the shader ends Failed.
	virtual void CreateShader(Shader *shader, const shared_ptr<core::Shader> &program);

	// Drops the cached resources nobody else holds; returns how many.
	uint32_t PurgeCache();
	// Loads the cached texture or shader of that name again into the same object.
	void RefreshCacheEntry(const char *name);

	// Shader programs. The GLSL texts of a parsed program (false when the back end has none), and
	// the compiler that the rendering worker runs on them (null without one).
	virtual bool ConvertShader(core::Shader &, string &, string &) { return false; }
	virtual IShaderCompiler *GetShaderCompiler() { return nullptr; }
	virtual Shader *NewShader(const string &name) { return new Shader(name); }
	// Handles of the current program; index and location -1 when it has none.
	virtual ShaderVariable GetShaderVariable(const char *) { return {}; }
	virtual ShaderVariable GetShaderBuiltin(uint32_t) { return {}; }
	// Count values of the handle's uniform; a location of -1 sets nothing.
	virtual void SetShaderInt(const ShaderVariable &, const int32_t *, uint32_t) {}
	virtual void SetShaderInt2(const ShaderVariable &, const int32_t *, uint32_t) {}
	virtual void SetShaderInt3(const ShaderVariable &, const int32_t *, uint32_t) {}
	virtual void SetShaderInt4(const ShaderVariable &, const int32_t *, uint32_t) {}
	virtual void SetShaderUnsigned(const ShaderVariable &, const uint32_t *, uint32_t) {}
	virtual void SetShaderUnsigned2(const ShaderVariable &, const uint32_t *, uint32_t) {}
	virtual void SetShaderUnsigned3(const ShaderVariable &, const uint32_t *, uint32_t) {}
	virtual void SetShaderUnsigned4(const ShaderVariable &, const uint32_t *, uint32_t) {}
	virtual void SetShaderFloat(const ShaderVariable &, const float *, uint32_t) {}
	virtual void SetShaderFloat2(const ShaderVariable &, const float *, uint32_t) {}
	virtual void SetShaderFloat3(const ShaderVariable &, const float *, uint32_t) {}
	virtual void SetShaderFloat4(const ShaderVariable &, const float *, uint32_t) {}
	virtual void SetShaderMatrix3(const ShaderVariable &, const Matrix3 *, uint32_t) {}
	virtual void SetShaderMatrix4(const ShaderVariable &, const Matrix4 *, uint32_t) {}
	virtual void SetShaderMatrix44(const ShaderVariable &, const Matrix44 *, uint32_t) {}
	virtual void SetShaderTexture(const ShaderVariable &, Texture *) {}
	// Built-in uniforms of the current program from engine state.
	virtual void SetShaderSystemBuiltins(float /*clock*/, const iVector2 & /*internal_resolution*/, float /*fx_scale*/,
	                                     const float * /*ambient_color 3*/, bool /*forward*/, bool /*fog*/,
	                                     const float * /*fog_color 3*/, float /*fog_near*/, float /*fog_far*/,
	                                     Texture * /*depth*/) {}
	virtual void SetShaderViewBuiltins(const Matrix4 & /*camera*/, const float * /*view_state 4*/) {}
	// Per object: count model, inverse model and previous model matrices.
	virtual void SetShaderTransformBuiltins(const Matrix44 & /*projection*/, const Matrix4 & /*inverse_view*/,
	                                        const Matrix4 & /*view*/, const Matrix4 * /*models*/,
	                                        const Matrix4 * /*inverse_models*/, const void *, const void *,
	                                        const Matrix4 * /*previous_models*/, uint32_t /*count*/) {}
	// The light's matrix, colours (four floats each), range and cone, its projection texture, the
	// camera, the shadow map and its splits (count views, projections, and four distances).
	virtual void SetShaderLightBuiltins(const Matrix4 & /*light*/, const float * /*diffuse*/,
	                                    const float * /*specular*/, float /*range*/, float /*fade_margin*/,
	                                    float /*cone_angle*/, float /*cone_edge_angle*/, Texture * /*projection*/,
	                                    const Matrix4 & /*camera*/, Texture * /*shadow*/, float /*shadow_offset*/,
	                                    float /*inverse_shadow_map_size*/, const float * /*shadow_color 3*/,
	                                    uint32_t /*split_count*/, const Matrix4 * /*split_views*/,
	                                    const Matrix44 * /*split_projections*/, const float * /*split_distances 4*/) {}
	// Bone i of the upload is bone palette[i] of the skin's current and previous matrices.
	virtual void SetShaderSkinBuiltins(const SkinMatrices &, uint32_t /*count*/, const uint16_t * /*palette*/) {}
	virtual void SetShaderPickingIdBuiltin(uint32_t) {}
	// Nothing unless the count is the current program's variable count.
	virtual void SetShaderVariables(const ShaderValue *, uint32_t) {}

	// An empty value for an id the back end does not answer.
	virtual TypeValue GetCapability(uint32_t) { return {}; }
	// Bytes of video memory still free, on the rendering worker; 0 when the back end cannot tell.
	virtual uint64_t GetAvailableVideoMemory() { return 0; }
	// Reads the capability flags and the maximum anisotropy from GetCapability.
	void ReadCapabilities();

	// Output windows.
	virtual Window *NewOutputWindow(uint32_t, uint32_t, int8_t, vx::Window::Visibility, vx::Window::Handle) {
		return nullptr;
	}
	Window *GetDefaultOutputWindow() const { return default_output_window; }
	Window *GetCurrentOutputWindow() const { return current_output_window; }
	virtual Window *GetOutputWindow(vx::Window::Handle) { return nullptr; }
	// Pumps the events of the current output window (the argument does not select it).
	virtual void UpdateOutputWindow(Window * = nullptr) {}
	// Null means the default output window.
	virtual void SetOutputWindow(Window *) {}
	virtual void FreeOutputWindow(Window *) {}
	uint32_t GetOutputWindowCount() const { return output_windows.size(); }

	virtual const char *GetName() const { return ""; }
	virtual const char *GetDescription() const { return ""; }
	virtual const char *GetVersion() const { return ""; }

	virtual bool OpenBackend(uint32_t, uint32_t, int8_t, vx::Window::Visibility, vx::Window::Handle, bool) {
		return false;
	}
	virtual void CloseBackend() {}
	// Binds the back end's context to the calling thread when it is not bound there already: the
	// rendering worker is a new thread once the task workers have been made again.
	virtual void BindContextHere() {}
	// True while the back end's context is bound to the calling thread: no other thread can
	// take it then.
	virtual bool IsContextBoundHere() const { return false; }

	virtual void DrawFrame() {}
	virtual void ShowFrame() {}
	virtual void SetVSync(bool) {}

	// States, applied at once.
	virtual void SetFillMode(FillMode) {}
	virtual void SetCullFunc(CullFunc) {}
	virtual void EnableCulling(bool) {}
	virtual void SetDepthFunc(DepthFunc) {}
	virtual void EnableDepthTest(bool) {}
	virtual void EnableDepthWrite(bool) {}
	virtual void SetBlendFunc(BlendFunc, BlendFunc) {}
	virtual void EnableBlending(bool) {}
	virtual void EnableAlphaToCoverage(bool) {}
	virtual void SetColorMask(bool, bool, bool, bool) {}
	virtual void SetPolygonDepthOffset(float, float) {}
	// Depth test less, front faces culled, blending off with source alpha over one minus it.
	void SetDefaultStates();

	// Sources and the current shader.
	virtual void SetIndexSource(Buffer *) {}
	virtual void SetVertexSource(Buffer *, const VertexLayout &) {}
	// The program that draws and that the shader setters and uploads write; null for none.
	virtual Shader *GetShader() const { return nullptr; }
	// True when the shader is ready to draw with.
	virtual bool SetShader(Shader *) { return false; }

	// Clipping and viewport, in window coordinates with y up; a start x of -1 clears the clipping.
	virtual void ClearClippingPlane() {}
	virtual void SetClippingPlane(const Vector3 &, const Vector3 &) {}
	virtual void ClearClippingRect() {}
	virtual void SetClippingRect(const fRect &) {}
	virtual fRect GetClippingRect() const { return clipping_rect; }
	virtual void SetViewport(const fRect &rect) { viewport = rect; }
	virtual fRect GetViewport() const { return viewport; }

	// Drawing.
	virtual void Clear(const Color &, float, ClearFunction) {}
	virtual void DrawIndexed(PrimitiveType, uint32_t, ValueType, uint32_t) {}
	virtual void DrawIndexedInstanced(uint32_t, Buffer *, PrimitiveType, uint32_t, ValueType) {}
	// The triangles (a, b, c) and (a, c, d) with the current shader and states.
	void Quad(const Vector3 &a, const Vector3 &b, const Vector3 &c, const Vector3 &d, const Vector2 &uv_a,
	          const Vector2 &uv_b, const Vector2 &uv_c, const Vector2 &uv_d);
	// The viewport's pixels of the last shown frame, top row first; false when the picture cannot
	// hold them.
	virtual bool CaptureFramebuffer(Picture &) { return false; }
	// Lets go of the current shader and the bound textures; the back end's close runs it.
	virtual void ReleaseBuiltinState() {}

	// Matrices. The inverses are the fast ones (orthogonal axes), made when a matrix is set.
	void SetWorldMatrix(const Matrix4 &m);
	const Matrix4 &GetInverseWorldMatrix() const { return inverse_world_matrix; }
	void SetViewMatrix(const Matrix4 &m);
	const Matrix4 &GetInverseViewMatrix() const { return inverse_view_matrix; }
	void SetProjectionMatrix(const Matrix44 &m) { projection_matrix = m; }
	void SetIdentityMatrices();
	// One unit per pixel of the viewport, x to the right; y up from the bottom edge when
	// y_up, else down from the top edge; z maps to 0.5 + 0.0001 z.
	void Set2DMatrices(bool y_up = true);
	// (viewport width / height, 1).
	Vector2 GetAspectRatio() const;

	const HardwareInfo &GetHardwareInfo() const { return hardware_info; }
	ResourceCache &GetTextureCache() { return texture_cache; }
	ResourceCache &GetShaderCache() { return shader_cache; }
	RenderTarget *GetRenderTarget() const { return render_target; }

	// The task worker that owns the graphics context; every call on the renderer is queued there.
	uint8_t GetWorkerAffinity() const { return worker_affinity.load(std::memory_order_relaxed); }
	// The same in the task system's form, where any worker (0xFF here) is any_task_worker.
	int GetTaskAffinity() const { return ToTaskAffinity(GetWorkerAffinity()); }
	static int ToTaskAffinity(uint8_t affinity) { return affinity == 0xFF ? int(any_task_worker) : affinity; }
	// Set by the asynchronous front that drives the renderer.
	void SetWorkerAffinity(uint8_t affinity) { worker_affinity.store(affinity, std::memory_order_relaxed); }
	// Where the calls of the renderer's fronts not yet run went, so that they keep one order.
	bound_calls::route &GetBoundRoute() { return bound_route; }
	// A call queued by a front binds the graphics context on the thread it runs on.
	void EnterBoundWorker() { BindContextHere(); }

	uint8_t GetCapabilityFlags() const { return capability_flags; }
	uint8_t GetMaxAnisotropy() const { return max_anisotropy; }
	uint32_t GetNonPowerOfTwoLevel() const { return non_power_of_two_level; }
	const Matrix4 &GetWorldMatrix() const { return world_matrix; }
	const Matrix4 &GetViewMatrix() const { return view_matrix; }
	const Matrix44 &GetProjectionMatrix() const { return projection_matrix; }
	const fRect &GetClippingRectangle() const { return clipping_rect; }
	const fRect &GetViewportRectangle() const { return viewport; }

	Signal1<Renderer &> open_signal;
	Signal1<Renderer &> close_signal;
	Signal1<Renderer &> pre_draw_frame_signal;
	Signal1<Renderer &> post_draw_frame_signal;
	// Emitted on the rendering worker by each shown frame, before the buffers are swapped.
	Signal1<Renderer &> show_frame_signal;

protected:
	HardwareInfo hardware_info;
	ResourceCache texture_cache;
	ResourceCache shader_cache;
	// Read by the workers' tasks while a front made on another thread may move a closed renderer.
	std::atomic<uint8_t> worker_affinity{0};
	bound_calls::route bound_route;
	shared_ptr<RenderTarget> render_target;
	uint32_t non_power_of_two_level = 2;
	uint8_t capability_flags = 3;
	uint8_t max_anisotropy = 4;
	shared_ptr<Buffer> quad_index_buffer;
	shared_ptr<Buffer> quad_vertex_buffer;
	shared_array_list<Window *> output_windows;
	shared_ptr<Window> current_output_window;
	shared_ptr<Window> default_output_window;
	// Read from any thread: a front asks it while the rendering worker opens or closes.
	std::atomic<bool> open{false};
	std::atomic<bool> retired{false};
	std::atomic<int32_t> opens_queued{0};
	Matrix4 view_matrix, inverse_view_matrix, world_matrix, inverse_world_matrix;
	Matrix44 projection_matrix = Matrix44::Identity;
	fRect clipping_rect{-1, -1, -1, -1};
	fRect viewport{-1, -1, -1, -1};
};

// Binds the buffers and draws the indexed primitives with the current shader and states.
void DrawBuffers(Renderer &renderer, uint32_t index_count, Buffer *index_buffer, Buffer *vertex_buffer,
                 const VertexLayout &layout, ValueType index_type = ValueUShort,
                 PrimitiveType primitive = PrimitiveTriangle);
// Whether the index buffer holds that many indices (a count of 0 needs none); logs why not. GL
// would otherwise read past the buffer, or without one take the offset as client memory.
bool HoldsIndices(Renderer &renderer, uint32_t index_count, Buffer *index_buffer, ValueType index_type);

// The renderer-created and renderer-deleted signals of the process.
struct RendererSignals {
	Signal1<Renderer &> created_signal;
	Signal1<Renderer &> deleted_signal;
};

void SetRendererSignals(RendererSignals *signals);
// Null until start-up installed them.
RendererSignals *GetRendererSignals();

// Whether a new renderer may be made: true when none exists. A closed one is waited for while
// loads it queued still hold it; it is gone then unless someone else still holds it (false, as
// for an open one).
bool WaitForClosedRendererToGo();
// Waits until every loading step queued so far (shader and texture loads), and each step they
// queue in turn, has run: their resources are then ready or failed. The steps run meanwhile when
// this thread is the one that would run them.
void WaitForQueuedLoads();

} // namespace vx::gpu

namespace vx {
// The process's renderer, set by its constructor and cleared by its destructor; null while none
// exists.
gpu::Renderer *GetRenderer();
} // namespace vx
