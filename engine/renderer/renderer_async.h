#pragma once

#include "engine/foundation/binary_blob.h"
#include "engine/foundation/future.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/stored_call.h"
#include "engine/renderer/renderer.h"
#include "engine/task_system/spin_lock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace vx::gpu {

// The front through which any thread drives the renderer: each operation that touches GL state is
// queued, in call order, on the task worker that owns the context (the renderer's worker
// affinity). Without task workers, or when called on that worker, a queued call runs before the
// method returns. The renderer and its GPU objects are held for every queued call until it has
// run (by the call, or for a run of draws by the front, see DrawBuffers), so a caller may drop its
// references at once; a stopped worker's calls run elsewhere, so every future
// completes.
class RendererAsync : public shared_object {
public:
	// Past this many waiting calls on the rendering worker, ShowFrame synchronises.
	static constexpr uint32_t max_queued_calls = 64;
	// Sync waits at most this many steps of 1 ms.
	static constexpr int32_t sync_steps = 8;
	// Sync's empty call overtakes the front's waiting calls, which have priority 0.
	static constexpr int sync_priority = 128;
	static constexpr uint8_t any_worker = 0xFF;

	struct TextureConfig {
		Texture::Format format;
		Texture::AA aa;
		Texture::Usage usage;
		bool mipmapped;
	};

	// Drives the renderer (not null) from the worker of that index, which all fronts of the
	// renderer then share.
	// The buffers of the draws queued since the front last handed them over (see DrawBuffers).
	struct DrawSources {
		shared_ptr<Buffer> indices, vertices;
	};
	// The storage of a copy the worker is done with, kept for the front's next copy: a script that
	// fills a buffer every frame then copies into pages it already holds instead of fresh ones
	// (a copy of a few MB otherwise faulted its pages in again every other frame). Shared with the
	// queued calls, which hand their storage back after they have run.
	class CopyStorage : public shared_object {
	public:
		// Copies above this capacity are one-off uploads: they are not kept.
		static constexpr uint64_t largest_kept = uint64_t(32) << 20;
		// The kept storage, emptied of data, or an empty blob; nothing stays kept.
		BinaryBlob Take();
		// Keeps the storage of bytes in place of what was kept.
		void Keep(BinaryBlob &&bytes);

	private:
		spin_lock lock;
		BinaryBlob kept;
	};

	explicit RendererAsync(Renderer *renderer, uint8_t affinity = 0);
	~RendererAsync() override;

	Renderer *GetRenderer() const { return renderer.get(); }

	// Lifecycle.
	future<bool> Open(uint32_t width, uint32_t height, int8_t bits_per_pixel = 32,
	                  vx::Window::Visibility visibility = vx::Window::Windowed, vx::Window::Handle handle = nullptr,
	                  bool debug = false);
	future<void> Close();
	// Renderer::Retire on the worker.
	future<bool> Retire();
	future<uint32_t> PurgeCache();
	void RefreshCacheEntry(const char *name);

	// States.
	void SetFillMode(Renderer::FillMode mode);
	void SetCullFunc(Renderer::CullFunc func);
	void EnableCulling(bool enable);
	void EnableDepthTest(bool enable);
	void EnableDepthWrite(bool enable);
	void EnableBlending(bool enable);
	void EnableAlphaToCoverage(bool enable);
	void SetVSync(bool enable);
	void SetDepthFunc(Renderer::DepthFunc func);
	void SetBlendFunc(Renderer::BlendFunc source, Renderer::BlendFunc destination);
	void SetDefaultStates();

	// Matrices, clipping and viewport. The getters answer the renderer's values once every call
	// queued before them has run.
	void SetIdentityMatrices();
	void Set2DMatrices(bool y_up = true);
	void SetViewMatrix(const Matrix4 &m);
	void SetWorldMatrix(const Matrix4 &m);
	void SetProjectionMatrix(const Matrix44 &m);
	future<Matrix4> GetViewMatrix();
	future<Matrix4> GetInverseViewMatrix();
	future<Matrix4> GetWorldMatrix();
	future<Matrix4> GetInverseWorldMatrix();
	future<Matrix44> GetProjectionMatrix();
	void ClearClippingPlane();
	void SetClippingPlane(const Vector3 &point, const Vector3 &normal);
	void ClearClippingRect();
	void SetClippingRect(const fRect &rect);
	future<fRect> GetClippingRect();
	void SetViewport(const fRect &rect);
	future<fRect> GetViewport();
	future<Vector2> GetAspectRatio();

	// Drawing.
	void Clear(const Color &color, float depth = 1.0f, Renderer::ClearFunction function = Renderer::ClearAll);
	void DrawFrame();
	// Queues the frame's presentation; past max_queued_calls waiting calls it synchronises.
	void ShowFrame();
	// Waits at most sync_steps ms for the rendering worker to finish the call it is running.
	void Sync();
	// Ready once every call queued before it has run.
	future<void> Fence();
	// The layout is copied.
	void DrawBuffers(uint32_t index_count, Buffer *index_buffer, Buffer *vertex_buffer, const VertexLayout &layout,
	                 ValueType index_type = ValueUShort, PrimitiveType primitive = PrimitiveTriangle);
	future<bool> CaptureFramebuffer(Picture *picture);

	// Buffers. Data is copied before the method returns.
	Buffer *NewBuffer();
	future<bool> CreateBuffer(Buffer *buffer, const void *data, size_t size, Buffer::Type type,
	                          Buffer::Usage usage = Buffer::Static);
	future<bool> CreateBuffer(Buffer *buffer, const BinaryBlob &blob, Buffer::Type type,
	                          Buffer::Usage usage = Buffer::Static);
	future<bool> UpdateBuffer(Buffer *buffer, const void *data, size_t offset = 0, size_t size = 0);
	future<size_t> GetBufferSize(Buffer *buffer);
	void SetIndexSource(Buffer *buffer);
	void SetVertexSource(Buffer *buffer, const VertexLayout &layout);
	// The mapped storage, freshly specified, once the call has run; null when refused. The caller
	// writes it from any thread and then queues UnmapBuffer before drawing with the buffer.
	future<void *> MapBuffer(Buffer *buffer);
	void UnmapBuffer(Buffer *buffer);
	void FreeBuffer(Buffer *buffer);

	// Shaders.
	shared_ptr<Shader> LoadShader(const char *path, bool cache = true);
	// The answer holds the shader, so that it outlives a shader freed before it is read.
	future<shared_ptr<Shader>> GetShader();
	future<bool> SetShader(Shader *shader);
	virtual void FreeShader(Shader *shader);
	void SetShaderValue(const char *name, int32_t value);
	void SetShaderValue(const char *name, float value);
	void SetShaderValue(const char *name, const Matrix3 &value);
	void SetShaderValue(const char *name, const Matrix4 &value);
	void SetShaderTexture(const char *name, Texture *texture);

	// Textures.
	Texture *NewTexture(const char *name = nullptr);
	shared_ptr<Texture> LoadTexture(const char *path, bool cache = true);
	future<bool> CreateTexture(Texture *texture, int32_t width, int32_t height, Texture::Format format = Texture::RGBA8,
	                           Texture::AA aa = Texture::NoAA, Texture::Usage usage = Texture::UsageDefault,
	                           bool mipmapped = true);
	future<bool> CreateTexture(Texture *texture, Picture *picture, Texture::Usage usage = Texture::UsageDefault,
	                           bool mipmapped = true);
	future<bool> CaptureTexture(Texture *texture, Picture *picture);
	void BlitTexture(Texture *texture, const BinaryBlob *data, uint32_t width, uint32_t height, uint32_t x = 0,
	                 uint32_t y = 0);
	// The bytes are always copied here, whatever the flags; the upload then follows the calls
	// queued before it and goes on to the renderer's background thread.
	void BlitTextureBackground(Texture *texture, const BinaryBlob *data, uint32_t width, uint32_t height,
	                           uint32_t x = 0, uint32_t y = 0, int flags = Renderer::BlitTextureBackgroundDefault);
	// Needs no graphics state: answered on the calling thread.
	const char *GetNativeTextureExt() const { return renderer->GetNativeTextureExt(); }
	void ResizeTexture(Texture *texture, uint32_t width, uint32_t height);
	void GenerateTextureMipmap(Texture *texture);
	void ConfigureTextureAsShadowMap(Texture *texture);
	void FreeTexture(Texture *texture);

	// Render targets.
	RenderTarget *NewRenderTarget();
	future<bool> CreateRenderTarget(RenderTarget *target);
	void SetRenderTarget(RenderTarget *target = nullptr);
	future<bool> CheckRenderTarget();
	void SetRenderTargetColorTexture(RenderTarget *target, Texture *texture);
	void SetRenderTargetDepthTexture(RenderTarget *target, Texture *texture);
	void BlitRenderTarget(RenderTarget *source, RenderTarget *destination, const iRect &source_rect,
	                      const iRect &destination_rect, bool color = true, bool depth = true);
	void FreeRenderTarget(RenderTarget *target);
	// Makes the picture a BGRA8 picture of the rectangle's size holding the target's first colour
	// texture there, the bottom row first, once the call has run. Nothing happens unless the
	// rectangle lies inside that texture; an incomplete target leaves the picture zeroed.
	void ReadRenderTargetColorPixels(RenderTarget *target, Picture *picture, const iRect &rect);

	// Output windows; the window getters wait for their answer.
	Window *NewOutputWindow(uint32_t width, uint32_t height, int8_t bits_per_pixel = 32,
	                        vx::Window::Visibility visibility = vx::Window::Windowed,
	                        vx::Window::Handle handle = nullptr);
	Window *GetDefaultOutputWindow();
	Window *GetCurrentOutputWindow();
	Window *GetOutputWindow(const void *handle);
	void SetOutputWindow(Window *window = nullptr);
	void UpdateOutputWindow(Window *window = nullptr);
	void FreeOutputWindow(Window *window);

	// The number of calls waiting for the rendering worker: in its queue of bound calls (those of
	// every front bound to it) and in the worker's own queue. 0 when the affinity names no worker.
	uint32_t GetQueuedCallCount() const;

private:
	// Runs f on the rendering worker after the calls queued before; its result is the future's.
	template <class R, class F> future<R> Queue(F f);
	// The form without a result, which keeps no future.
	template <class F> void Post(F f);
	DrawSources TakeDrawSources();

	shared_ptr<Renderer> renderer;
	shared_ptr<CopyStorage> copies;
	// Held for the draws queued with these buffers, which take no references of their own; handed
	// to the next call of this front that is no such draw, which lets them go before it runs.
	// Guarded by draw_lock; keeps_draw_sources tells, without the lock, that there is something.
	spin_lock draw_lock;
	DrawSources draw_sources;
	std::atomic<bool> keeps_draw_sources{false};
};

} // namespace vx::gpu
